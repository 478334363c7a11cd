// The engine as the masters and the script runners see it, for tests: records
// everything they show, report and log, and cancels when the test says so.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"

namespace vxtest {

class RecordingComm : public vx::TProcessMasterCommInterface {
 public:
  std::vector<std::string> statuses, actions, logs;
  std::vector<int> actionKinds, progress, modes;  // actionKinds[i] is the icon of actions[i]
  // The user's request to cancel (UserCancel sets it, IsCancelled answers it).
  bool cancelled = false;
  // Asked on every IsCancelled; once it answers true the run stays cancelled.
  std::function<bool()> cancelWhen;
  // Called on every ShowStatus with the text.
  std::function<void(const std::string&)> onStatus;
  // How command lines are split into words; none: into no words.
  std::function<std::vector<std::string>(const std::string&)> splitter;

  // Everything shown or logged, one text.
  std::string AllText() const;

  bool IsCancelled() override;
  void UserCancel(bool value) override { cancelled = value; }
  void ShowStatus(const std::string& text) override;
  void ShowAction(const std::string& text, int icon) override;
  void SetProgress(int percent) override { progress.push_back(percent); }
  void SetMode(int mode) override { modes.push_back(mode); }
  void WriteLog(const std::string& text) override { logs.push_back(text); }
  std::vector<std::string> SplitCommandLine(const std::string& text) override;
  // Variables are the validator's business: texts come back as they are.
  void ReplaceVariables(const std::string& text, std::string& result) override { result = text; }

  // Not used by the masters.
  void SetSetupFormComm(vx::TSetupFormCommInterface*) override {}
  void GetVariable(const std::string&, std::string&) override {}
  void SetVariable(const std::string&, const std::string&) override {}
  void SetTextToFixedSizeLabel(const std::string&, vx::IVxFixedLabel*, bool) override {}
  void UserNext(bool) override {}
  bool IsStarted() override { return true; }
  int RunProcess() override { return 0; }
  void ShowDetail(const std::string&) override {}
  void GetResponse(int, std::string&) override {}
  void SetTitle(const std::string&) override {}
  void ShowVariableList() override {}
};

}  // namespace vxtest
