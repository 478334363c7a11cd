// Test kit of the script runners: a recording engine interface and window, and
// a script context that wires a real validator, file master and journal to a
// sandbox folder with its own undo folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/VxError.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxMemoryJournal.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "files_kit.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vxtest {

// Records what the runners show besides what the file master shows; its
// cancel flag is the user's request.
class TScriptComm : public TRecordingComm {
 public:
  std::vector<std::string> actions;
  std::vector<int> modes;
  std::vector<std::string> SplitCommandLine(const std::string& text) override {
    return vx::SplitCommandLine(text);
  }
  void ShowAction(const std::string& text, int) override { actions.push_back(text); }
  void SetMode(int mode) override { modes.push_back(mode); }
};

// Records the Cancel button's state.
class TScriptForm : public vx::TSetupFormCommInterface {
 public:
  std::vector<bool> cancelEnabled;
  void SetProcessMaster(vx::TProcessMasterCommInterface*) override {}
  void ShowStatus(const std::string&) override {}
  void ShowDetail(const std::string&) override {}
  void ShowAction(const std::string&, int) override {}
  void SetProgress(int) override {}
  void SetMode(int) override {}
  void GetResponse(int, std::string&) override {}
  void SetTitle(const std::string&) override {}
  void EnableCancel(bool enabled) override { cancelEnabled.push_back(enabled); }
  void ShowAppsDetail(const std::vector<std::string>*) override {}
};

// A context over a fresh sandbox folder: dir + "undo/" holds the backups.
class TScriptBench : public vx::IVxScriptContext {
 public:
  std::string dir = MakeTempDir("script");
  std::string undoDir = dir + "undo/";
  vx::TVxValidatorMaster v;
  vx::TVxFileMaster fm;
  vx::TVxUndoScript undo;
  TScriptComm commRec;
  TScriptForm formRec;
  bool reboot = false;
  bool serverSide = true;
  bool simple = false;
  vx::TVxScriptRunner runner{*this};

  TScriptBench() {
    v.SetVariable("LastText", "");
    v.SetVariable("updateundopath", undoDir);
    for (const char* option : {"RECURSIVE", "NOOVERWRITE", "CHECKVERSION", "REBOOT", "NOWAIT"})
      v.SetVariable(option, "");
    v.SetVariable("dir", dir);
    fm.SetValidatorMaster(&v);
    fm.SetProcessComm(&commRec);
  }

  vx::TVxValidatorMaster& validator() override { return v; }
  vx::TVxFileMaster& fileMaster() override { return fm; }
  vx::IVxUndoJournal* journal() override { return &undo; }
  vx::TProcessMasterCommInterface* comm() override { return &commRec; }
  vx::TSetupFormCommInterface* form() override { return &formRec; }
  void SetCancelRequest(bool value) override { commRec.cancel = value; }
  void SetRebootRequired() override { reboot = true; }
  bool UpdatesServerSide() override { return serverSide; }
  bool IsSimpleMode() override { return simple; }

  std::string LastText() { return v.GetVariable("LastText", true); }
  // Writes files below dir, in the order given (path -> content).
  void Files(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, content] : files) WriteFile(dir + path, content);
  }
  int Run(const std::string& line, const vx::TVxVersionNode* node = nullptr,
          bool undoMode = false) {
    return static_cast<int>(runner.DispatchScriptLine(line, node, undoMode));
  }
  // The journal as "COMMAND args" lines.
  std::vector<std::string> Journal() const {
    std::vector<std::string> lines;
    for (int i = 0; i < undo.Count(); ++i)
      lines.push_back(undo.GetCommand(i) + " " + undo.GetParams(i));
    return lines;
  }
};

}  // namespace vxtest
