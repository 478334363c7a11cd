// The window of a run, for tests: a form that records what the engine shows
// on it and answers its pages from a table.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"

namespace vxtest {

class RecordingForm : public vx::TSetupFormCommInterface {
 public:
  // What the engine did, in order: "status:x", "detail:x", "action:x#icon",
  // "mode:2", "title:x", "cancel:1" (progress is not recorded).
  std::vector<std::string> calls;
  std::vector<bool> cancelEnabled;       // every state the Cancel button was given
  std::map<int, std::string> responses;  // page mode -> the answer typed on it
  bool questionPending = false;          // the question page was shown and not answered yet

  // Whether the engine made this call (as written in calls).
  bool Has(const std::string& call) const;

  void SetProcessMaster(vx::TProcessMasterCommInterface*) override {}
  void ShowStatus(const std::string& text) override { calls.push_back("status:" + text); }
  void ShowDetail(const std::string& text) override { calls.push_back("detail:" + text); }
  void ShowAction(const std::string& text, int icon) override;
  void SetProgress(int) override {}
  void SetMode(int mode) override;
  void GetResponse(int mode, std::string& answer) override { answer = responses[mode]; }
  void SetTitle(const std::string& text) override { calls.push_back("title:" + text); }
  void EnableCancel(bool enabled) override;
  void ShowAppsDetail(const std::vector<std::string>*) override {}
};

}  // namespace vxtest
