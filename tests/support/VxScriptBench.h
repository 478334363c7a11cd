// The script runners on a bench: a script context that wires a real validator,
// file master and journal to a sandbox folder with its own undo folder, with a
// recording engine and form.
// Header-only: it drives the product's script runner, which the tests that use
// it link through their own area's library.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "common/VxError.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxMemoryJournal.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "support/VxFilesBench.h"
#include "support/VxRecordingComm.h"
#include "support/VxRecordingForm.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vxtest {

// A context over a fresh sandbox folder: dir + "undo/" holds the backups.
class TScriptBench : public vx::IVxScriptContext {
 public:
  std::string dir = MakeTempDir("script");
  std::string undoDir = dir + "undo/";
  vx::TVxValidatorMaster v;
  vx::TVxFileMaster fm;
  vx::TVxUndoScript undo;
  RecordingComm commRec;  // its cancel flag is the user's request
  RecordingForm formRec;
  bool reboot = false;
  bool serverSide = true;
  bool simple = false;
  vx::TVxScriptRunner runner{*this};
  // The journal the runner writes (the in-memory one unless a test sets another).
  vx::IVxUndoJournal* journalInUse = &undo;

  TScriptBench() { Init(); }
  // A bench over a folder that exists already (another run's installation).
  explicit TScriptBench(const std::string& existing) : dir(existing), undoDir(existing + "undo/") {
    Init();
  }
  void Init() {
    v.SetVariable("LastText", "");
    v.SetVariable("updateundopath", undoDir);
    for (const char* option : {"RECURSIVE", "NOOVERWRITE", "CHECKVERSION", "REBOOT", "NOWAIT"})
      v.SetVariable(option, "");
    v.SetVariable("dir", dir);
    commRec.splitter = vx::SplitCommandLine;
    fm.SetValidatorMaster(&v);
    fm.SetProcessComm(&commRec);
  }

  vx::TVxValidatorMaster& validator() override { return v; }
  vx::TVxFileMaster& fileMaster() override { return fm; }
  vx::IVxUndoJournal* journal() override { return journalInUse; }
  vx::TProcessMasterCommInterface* comm() override { return &commRec; }
  vx::TSetupFormCommInterface* form() override { return &formRec; }
  void SetCancelRequest(bool value) override { commRec.cancelled = value; }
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
  std::vector<std::string> Journal() const { return JournalLines(undo); }
};

}  // namespace vxtest
