// The file master on a bench: wired to a sandbox folder with an undo folder,
// a recording engine and a fake application.
// Header-only: it drives the product's file master, which the tests that use
// it link through their own area's library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/uVxMemoryJournal.h"
#include "files/uVxFileMaster.h"
#include "support/VxFakeApp.h"
#include "support/VxJournal.h"
#include "support/VxRecordingComm.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"

namespace vxtest {

// What a script command says when two names differ only in case (full paths).
inline std::string AmbiguousNames(const std::string& first, const std::string& second) {
  return "Los nombres \"" + first + "\" y \"" + second +
         "\" sólo se diferencian en mayúsculas y minúsculas; no se sabe cuál usar. Deje sólo uno "
         "de ellos.";
}

// A file master over a fresh sandbox folder; backups go to dir + "undo/".
struct TFilesBench {
  std::string dir = MakeTempDir("files");
  std::string undo = dir + "undo/";
  vx::TVxValidatorMaster validator;
  RecordingComm comm;
  FakeApp app;
  vx::TVxFileMaster fm;
  vx::TVxUndoScript journal;
  int64_t total = 0, done = -1;

  TFilesBench() {
    app.exe = "/x/setup";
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
  std::vector<std::string> Lines() const { return JournalLines(journal); }
};

}  // namespace vxtest
