// The two command interfaces between the update engine and its window, declared
// together. The Qt wizard and the console front end both implement
// TSetupFormCommInterface; the engine implements TProcessMasterCommInterface.
// The application interface, and the part of the engine's interface the masters
// use (IVxProgress), live in core/ below the masters.
#pragma once
#include <string>
#include <vector>

#include "core/uVxApplication.h"
#include "core/uVxFormCodes.h"  // panel modes (pm...) and action kinds (ak...)
#include "core/uVxProgress.h"

namespace vx {

class TVxValidatorMaster;
class TSetupFormCommInterface;

// Run result codes.
enum : int {
  rcError = -2,
  rcCancelled = -1,
  rcCurrent = 0,
  rcUpdated = 4,
  rcUpdatedReboot = 5,
  rcSelfUpdate = 8,
};

// Implemented by the engine; called by the window, and by the masters through
// IVxProgress (ShowStatus, ShowAction, SetProgress, SetMode, WriteLog,
// IsCancelled).
class TProcessMasterCommInterface : public IVxProgress {
 public:
  virtual ~TProcessMasterCommInterface() = default;
  virtual void SetSetupFormComm(TSetupFormCommInterface* form) = 0;
  virtual void GetVariable(const std::string& name, std::string& value) = 0;
  virtual void SetVariable(const std::string& name, const std::string& value) = 0;
  virtual void ReplaceVariables(const std::string& text, std::string& result) = 0;
  virtual void SetTextToFixedSizeLabel(const std::string& text, IVxFixedLabel* label,
                                       bool addDots) = 0;
  virtual void UserNext(bool value) = 0;
  virtual void UserCancel(bool value) = 0;
  // The window answered the page itself from one of its options (setup-cli's
  // --source, --code, --yes): the wait ends as with Next, but no person
  // pressed anything, so the log names the option instead of a USR record.
  virtual void OptionNext(const std::string& option) { (void)option; }
  // The window cannot ask anybody (no person at a console, or the same
  // question came back after the only answer it had): the wait for an answer
  // ends, and the run ends as an error with the question's reason, not as a
  // cancel. why, when not empty, says what would have answered it.
  virtual void UserCannotAnswer(const std::string& why) { (void)why; }
  virtual bool IsStarted() = 0;
  virtual int RunProcess() = 0;
  virtual std::vector<std::string> SplitCommandLine(const std::string& text) = 0;
  virtual void ShowDetail(const std::string& text) = 0;
  virtual void GetResponse(int mode, std::string& text) = 0;
  virtual void SetTitle(const std::string& text) = 0;
  virtual void ShowVariableList() = 0;
};

// Implemented by the window (Qt wizard or console); called by the engine.
class TSetupFormCommInterface {
 public:
  virtual ~TSetupFormCommInterface() = default;
  virtual void SetProcessMaster(TProcessMasterCommInterface* engine) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void ShowDetail(const std::string& text) = 0;
  virtual void ShowAction(const std::string& text, int kind) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void SetMode(int mode) = 0;
  virtual void GetResponse(int mode, std::string& answer) = 0;
  virtual void SetTitle(const std::string& text) = 0;
  virtual void EnableCancel(bool enabled) = 0;
  virtual void ShowAppsDetail(const std::vector<std::string>* lines) = 0;
};

}  // namespace vx
