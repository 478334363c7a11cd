// Test kit of the file master: a recording engine interface, a bench that
// wires a file master to a sandbox folder with an undo folder, and helpers for
// file modes and for replaying an undo journal by hand.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"
#include "engine/uVxMemoryJournal.h"
#include "files/uVxFileMaster.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"

namespace vxtest {

// Records what the file master shows; can ask it to cancel.
class TRecordingComm : public vx::TProcessMasterCommInterface {
 public:
  std::vector<std::string> statuses, logs;
  std::vector<int> progress;
  bool cancel = false;

  void SetSetupFormComm(vx::TSetupFormCommInterface*) override {}
  void GetVariable(const std::string&, std::string&) override {}
  void SetVariable(const std::string&, const std::string&) override {}
  void ReplaceVariables(const std::string& text, std::string& result) override { result = text; }
  void SetTextToFixedSizeLabel(const std::string&, vx::IVxFixedLabel*, bool) override {}
  void UserNext(bool) override {}
  void UserCancel(bool value) override { cancel = value; }
  bool IsCancelled() override { return cancel; }
  bool IsStarted() override { return true; }
  int RunProcess() override { return 0; }
  std::vector<std::string> SplitCommandLine(const std::string&) override { return {}; }
  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowDetail(const std::string&) override {}
  void ShowAction(const std::string&, int) override {}
  void SetProgress(int percent) override { progress.push_back(percent); }
  void SetMode(int) override {}
  void GetResponse(int, std::string&) override {}
  void SetTitle(const std::string&) override {}
  void ShowVariableList() override {}
  void WriteLog(const std::string& text) override { logs.push_back(text); }
};

// Counts message pumps.
class TCountingApp : public vx::IVxApplication {
 public:
  int pumps = 0;
  std::vector<std::string> params;
  void ProcessMessages() override { ++pumps; }
  bool Terminated() const override { return false; }
  void Terminate() override {}
  const std::vector<std::string>& Params() const override { return params; }
  std::string ExeName() const override { return "/x/setup"; }
  void SetTitle(const std::string&) override {}
  std::string Title() const override { return ""; }
};

// A file master over a fresh sandbox folder; backups go to dir + "undo/".
struct TFilesBench {
  std::string dir = MakeTempDir("files");
  std::string undo = dir + "undo/";
  vx::TVxValidatorMaster validator;
  TRecordingComm comm;
  TCountingApp app;
  vx::TVxFileMaster fm;
  vx::TVxUndoScript journal;
  int64_t total = 0, done = -1;

  TFilesBench() {
    validator.SetVariable("updateundopath", undo);
    validator.SetVariable("LastText", "");
    fm.SetValidatorMaster(&validator);
    fm.SetProcessComm(&comm);
    fm.SetMyApplication(&app);
  }
  std::string LastText() { return validator.GetVariable("LastText", true); }
  int Copy(const std::string& from, const std::string& to, bool checkVersion = false,
           bool noOverwrite = false, bool withJournal = true, bool restore = false) {
    done = -1;
    return static_cast<int>(fm.VxCopyFile(from, to, checkVersion, noOverwrite, restore,
                                          withJournal ? &journal : nullptr, total, done));
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < journal.Count(); ++i)
      lines.push_back(journal.GetCommand(i) + " " + journal.GetParams(i));
    return lines;
  }
};

// The message of the failure f raises ("<no failure>" when it raises none).
template <class F>
std::string RaisedText(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no failure>";
}

inline void WriteFileMode(const std::string& path, const std::string& content, unsigned mode) {
  std::filesystem::remove(path);
  WriteFile(path, content);
  ::chmod(path.c_str(), mode);
}

inline unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// What a script command says when two names differ only in case (full paths).
inline std::string AmbiguousNames(const std::string& first, const std::string& second) {
  return "Los nombres \"" + first + "\" y \"" + second +
         "\" sólo se diferencian en mayúsculas y minúsculas; no se sabe cuál usar. Deje sólo uno "
         "de ellos.";
}

// The quoted paths of a journal argument text.
inline std::vector<std::string> QuotedPaths(const std::string& params) {
  std::vector<std::string> paths;
  for (size_t open = params.find('"'); open != std::string::npos;) {
    const size_t close = params.find('"', open + 1);
    paths.push_back(params.substr(open + 1, close - open - 1));
    open = params.find('"', close + 1);
  }
  return paths;
}

// Undoes a journal by hand, last entry first: COPY puts the backup (content
// and mode) back over the target, DELETE removes the target.
inline void ReplayJournal(const vx::IVxUndoJournal& journal) {
  namespace fs = std::filesystem;
  for (int i = journal.Count() - 1; i >= 0; --i) {
    const std::vector<std::string> paths = QuotedPaths(journal.GetParams(i));
    if (journal.GetCommand(i) == "COPY") {
      ASSERT_EQ(paths.size(), 2u);
      fs::remove(paths[1]);
      fs::create_directories(fs::path(paths[1]).parent_path());
      fs::copy_file(paths[0], paths[1]);
      ::chmod(paths[1].c_str(), ModeOf(paths[0]));
    } else if (journal.GetCommand(i) == "DELETE") {
      ASSERT_EQ(paths.size(), 1u);
      fs::remove(paths[0]);
    } else {
      FAIL() << "unexpected journal entry " << journal.GetCommand(i);
    }
  }
}

}  // namespace vxtest
