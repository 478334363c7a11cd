// What the HTTP and FTP masters share: their three collaborators (the engine's
// progress interface, the variable table, the application) and the small steps
// that report through them.
#pragma once
#include <string>

#include "core/uVxApplication.h"
#include "core/uVxProgress.h"

namespace vx {

class TVxValidatorMaster;

class TVxTransferBase {
 public:
  void SetProcessComm(IVxProgress* comm) { comm_ = comm; }
  void SetValidatorMaster(TVxValidatorMaster* validator) { validator_ = validator; }
  void SetMyApplication(IVxApplication* app) { app_ = app; }
  void SetMasters(IVxProgress* comm, TVxValidatorMaster* validator, IVxApplication* app) {
    SetProcessComm(comm);
    SetValidatorMaster(validator);
    SetMyApplication(app);
  }

 protected:
  bool IsCancelled() const { return comm_ && comm_->IsCancelled(); }
  void ShowStatus(const std::string& text) const {
    if (comm_) comm_->ShowStatus(text);
  }
  void SetProgress(int percent) const {
    if (comm_) comm_->SetProgress(percent);
  }
  void WriteLog(const std::string& text) const {
    if (comm_) comm_->WriteLog(text);
  }
  void ProcessMessages() const {
    if (app_) app_->ProcessMessages();
  }
  // The variable table, which every transfer needs; raises when absent.
  TVxValidatorMaster& Validator() const;
  void SetLastText(const std::string& text) const;

  IVxProgress* comm_ = nullptr;
  TVxValidatorMaster* validator_ = nullptr;
  IVxApplication* app_ = nullptr;
};

}  // namespace vx
