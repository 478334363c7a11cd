// The two command interfaces between the update engine and its window, declared
// together, and the application interface (message pump, termination, command
// line). The Qt wizard and the console front end both implement
// TSetupFormCommInterface; the engine implements TProcessMasterCommInterface.
#pragma once
#include <string>
#include <vector>

#include "engine/uVxFormCodes.h"  // panel modes (pm...) and action kinds (ak...)

namespace vx {

class TVxValidatorMaster;

// What the engine needs of the application object.
class IVxApplication {
 public:
  virtual ~IVxApplication() = default;
  // Lets the window process pending messages (button presses reach the engine here).
  virtual void ProcessMessages() = 0;
  virtual bool Terminated() const = 0;
  virtual void Terminate() = 0;
  // Command-line parameters as the program got them; [0] is the program's own
  // path. Front-end options (setup-cli's "--...") are not among them.
  virtual const std::vector<std::string>& Params() const = 0;
  // Full path of the program file (ExeName of the application).
  virtual std::string ExeName() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string Title() const = 0;
  virtual void* MainWindow() const { return nullptr; }
};

// A label of fixed width whose text must be fitted (with an ellipsis).
class IVxFixedLabel {
 public:
  virtual ~IVxFixedLabel() = default;
  virtual int Width() const = 0;
  virtual int TextWidth(const std::string& text) const = 0;
  virtual void SetText(const std::string& text) = 0;
};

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

// Implemented by the engine; called by the window and by the masters.
class TProcessMasterCommInterface {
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
  virtual bool IsCancelled() = 0;
  virtual bool IsStarted() = 0;
  virtual int RunProcess() = 0;
  virtual std::vector<std::string> SplitCommandLine(const std::string& text) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void ShowDetail(const std::string& text) = 0;
  virtual void ShowAction(const std::string& text, int icon) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void SetMode(int mode) = 0;
  virtual void GetResponse(int mode, std::string& text) = 0;
  virtual void SetTitle(const std::string& text) = 0;
  virtual void ShowVariableList() = 0;
  virtual void WriteLog(const std::string& text) = 0;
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
