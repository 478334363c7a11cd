// The application object of setup-cli: start-up parameters without the
// front end's own options, the program path, and a message pump that lets the
// console form answer pending questions and turns Ctrl+C into Cancel.
#pragma once
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"

namespace vx {

class TVxConsoleForm;

class TVxConsoleApplication : public IVxApplication {
 public:
  TVxConsoleApplication(std::vector<std::string> params, std::string exeName);

  void SetForm(TVxConsoleForm* form) { form_ = form; }
  void ProcessMessages() override;
  bool Terminated() const override { return terminated_; }
  void Terminate() override { terminated_ = true; }
  const std::vector<std::string>& Params() const override { return params_; }
  std::string ExeName() const override { return exeName_; }
  void SetTitle(const std::string& title) override { title_ = title; }
  std::string Title() const override { return title_; }

  // Ctrl+C (or SIGTERM) asks the run to cancel, as a person's Cancel; a second
  // one ends the program at once.
  static void InstallInterruptHandler();

 private:
  std::vector<std::string> params_;
  std::string exeName_;
  std::string title_;
  bool terminated_ = false;
  TVxConsoleForm* form_ = nullptr;
};

}  // namespace vx
