// The whole-script sweeps: a pack's script over a real installation tree is
// broken at every file operation in turn (and by a full disk at every write);
// after the undo the installation is byte for byte and mode for mode what it
// was, and no backup is left behind. And the crash sweep: the run dies at
// every operation that changes the disk, while applying or while undoing, and
// a fresh start settles its journal: the installation is then exactly the old
// tree or exactly the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/uVxDiskJournal.h"
#include "platform/VxFaultPlatform.h"
#include "support/VxScriptBench.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

std::string Big(char fill, size_t blocks, const std::string& end) {
  return std::string(blocks * vx::TVxFileMaster::kCopyBlockSize + 311, fill) + end;
}

// The installation (app/), the pack's files (src/) and an undo program
// (tools/); the undo program leaves its mark in marks/, outside the tree that
// is compared.
void BuildTree(const std::string& dir) {
  struct File {
    const char* path;
    std::string content;
    unsigned mode;
  };
  const std::vector<File> files = {
      {"app/prog.bin", "old program", 0755},
      {"app/readme.txt", "old readme", 0444},
      {"app/twice.txt", "original twice", 0644},
      {"app/swap.cfg", "old swap", 0600},
      {"app/prog.ver", "05.10\r\n01/01/2020\r\n", 0644},
      {"app/lib/big.dat", Big('o', 1, "old end"), 0640},
      {"app/config/settings.ini", "[old]", 0640},
      {"app/config/deep/keep.dat", "kept", 0600},
      {"app/logs/a.log", "log a", 0644},
      {"app/logs/keep.txt", "not a log", 0644},
      {"app/logs/old/b.log", "log b", 0400},
      {"app/logs/old/gone/c.log", "log c", 0644},
      {"src/bin/prog.bin", "new program", 0750},
      {"src/ro/readme.txt", "new readme", 0644},
      {"src/one/twice.txt", "first", 0644},
      {"src/two/twice.txt", "second", 0600},
      {"src/swap/swap.cfg", "new swap", 0644},
      {"src/big/big.dat", Big('n', 2, "new end"), 0644},
      {"src/tree/new.txt", "new top file", 0644},
      {"src/tree/config/settings.ini", "[new]", 0644},
      {"src/tree/plugins/p1/x.plug", "plugin x", 0644},
      {"src/tree/plugins/p1/p2/y.plug", "plugin y", 0755},
      {"tools/mark.sh", "#!/bin/sh\necho ran >> \"$1\"\n", 0755},
  };
  for (const File& f : files) WriteFileMode(dir + f.path, f.content, f.mode);
  // Empty folders that were there before: one where the copies create
  // folders below it, one inside the tree the DELETE walks.
  fs::create_directories(dir + "app/plugins");
  fs::create_directories(dir + "app/logs/old/empty");
  fs::create_directories(dir + "undo");
  fs::create_directories(dir + "marks");
}

const std::vector<std::string> kScript = {
    "EXECUTEUNDO = <dir>tools/mark.sh <dir>marks/ran",
    "COPY = <dir>src/bin/prog.bin <dir>app",
    "COPY = <dir>src/ro/readme.txt <dir>app",
    "COPY = <dir>src/one/twice.txt <dir>app",
    "DELETE = <dir>app/swap.cfg",
    "COPY = <dir>src/big/big.dat <dir>app/lib",
    "COPY = <RECURSIVE> <dir>src/tree/* <dir>app",
    "COPY = <dir>src/two/twice.txt <dir>app",
    "DELETE = <RECURSIVE> <dir>app/logs/*.log",
    "COPY = <dir>src/swap/swap.cfg <dir>app",
    "MODVER = 05.11 \"02/02/2021\" \"<dir>app/prog.ver\"",
};

const std::vector<std::string> kNotCompared = {"undo", "marks"};

// Runs the script forward; the number of lines that gave 1 before the first
// that did not (or raised).
size_t RunForward(TScriptBench& b, std::string& stop) {
  for (size_t i = 0; i < kScript.size(); ++i) {
    try {
      if (b.Run(kScript[i]) != 1) {
        stop = kScript[i] + ": " + b.LastText();
        return i;
      }
    } catch (const std::exception& e) {
      stop = kScript[i] + " raised: " + e.what();
      return i;
    }
  }
  return kScript.size();
}

bool FolderIsEmpty(const std::string& folder) {
  return fs::is_directory(folder) && fs::is_empty(folder);
}

TEST(ScriptSweep, CleanRunInstallsThePackAndLeavesNoBackup) {
  TScriptBench b;
  BuildTree(b.dir);
  std::string stop;
  ASSERT_EQ(RunForward(b, stop), kScript.size()) << stop;

  const std::string app = b.dir + "app/";
  const std::vector<std::pair<std::string, std::string>> contents = {
      {"prog.bin", "new program"},
      {"readme.txt", "new readme"},
      {"twice.txt", "second"},
      {"swap.cfg", "new swap"},
      {"lib/big.dat", Big('n', 2, "new end")},
      {"new.txt", "new top file"},
      {"config/settings.ini", "[new]"},
      {"config/deep/keep.dat", "kept"},
      {"plugins/p1/x.plug", "plugin x"},
      {"plugins/p1/p2/y.plug", "plugin y"},
      {"logs/keep.txt", "not a log"},
      {"prog.ver", "05.11\r\n02/02/2021\r\n"},
  };
  for (const auto& [path, content] : contents) EXPECT_TRUE(ReadFile(app + path) == content) << path;
  // Replaced files keep their own bits, whatever the pack's file has; new
  // files (a deleted one copied anew too) take the pack file's.
  EXPECT_EQ(ModeOf(app + "prog.bin"), 0755u);
  EXPECT_EQ(ModeOf(app + "readme.txt"), 0444u);
  EXPECT_EQ(ModeOf(app + "twice.txt"), 0644u);
  EXPECT_EQ(ModeOf(app + "swap.cfg"), 0644u);
  EXPECT_EQ(ModeOf(app + "plugins/p1/p2/y.plug"), 0755u);
  for (const char* gone : {"logs/a.log", "logs/old/b.log", "logs/old/gone"})
    EXPECT_FALSE(Exists(app + gone)) << gone;

  const TTree installed = Snapshot(b.dir, kNotCompared);
  EXPECT_FALSE(FolderIsEmpty(b.undoDir));
  b.runner.EmptyUndoData();
  EXPECT_EQ(b.undo.Count(), 0);
  EXPECT_TRUE(FolderIsEmpty(b.undoDir));
  EXPECT_EQ(Differences(installed, Snapshot(b.dir, kNotCompared)), "");
  EXPECT_FALSE(Exists(b.dir + "marks/ran"));  // the undo program never ran
}

TEST(ScriptSweep, UndoOfACleanRunGivesTheInstallationBack) {
  TScriptBench b;
  BuildTree(b.dir);
  const TTree before = Snapshot(b.dir, kNotCompared);
  std::string stop;
  ASSERT_EQ(RunForward(b, stop), kScript.size()) << stop;
  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(Differences(before, Snapshot(b.dir, kNotCompared)), "");
  EXPECT_TRUE(FolderIsEmpty(b.undoDir));
  EXPECT_EQ(ReadFile(b.dir + "marks/ran"), "ran\n");
}

// ---- what the sweep found, each on its own ----

TEST(ScriptSweepFindings, FoldersACopyCreatedGoWithTheUndoButOlderEmptyOnesStay) {
  TScriptBench b;
  WriteFile(b.dir + "src/x.txt", "x");
  fs::create_directories(b.dir + "app/plugins");  // empty, there before the pack
  ASSERT_EQ(b.Run("COPY = <dir>src/x.txt <dir>app/plugins/a/b"), 1) << b.LastText();
  EXPECT_EQ(b.Journal(), std::vector<std::string>{"DELETE \"" + b.dir + "app/plugins/a/b/x.txt\""});

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/plugins/a"));
  EXPECT_TRUE(FolderIsEmpty(b.dir + "app/plugins"));
}

TEST(ScriptSweepFindings, AFolderChainThatCannotBeCompletedIsTakenBackAtOnce) {
  TScriptBench b;
  WriteFile(b.dir + "src/x.txt", "x");
  fs::create_directories(b.dir + "app");
  vx::TVxFaultPlatform fault;
  {
    vx::TVxPlatformScope scope(&fault);
    fault.FailAt(2, vx::fkCreateFolder);  // "a" is made, "b" is not
    EXPECT_EQ(b.Run("COPY = <dir>src/x.txt <dir>app/a/b"), -2);
  }
  EXPECT_EQ(b.LastText(), "No se puede crear la carpeta de destino.");
  EXPECT_TRUE(FolderIsEmpty(b.dir + "app"));
  EXPECT_EQ(b.undo.Count(), 0);
}

TEST(ScriptSweepFindings, AReadOnlyTargetThatWasNotWrittenKeepsItsMode) {
  // The backup is saved, the target made writable, and then the target cannot
  // be opened: it is the file it was, mode included, and nothing is journaled.
  for (const unsigned kind : {unsigned(vx::fkOpenRead), unsigned(vx::fkOpenWrite)}) {
    SCOPED_TRACE(kind == vx::fkOpenRead ? "source not opened" : "target not opened");
    TScriptBench b;
    WriteFile(b.dir + "src/ro.txt", "new");
    WriteFileMode(b.dir + "app/ro.txt", "old", 0444);
    vx::TVxFaultPlatform fault;
    {
      vx::TVxPlatformScope scope(&fault);
      fault.SetLinks(false);  // the backup is a copy
      fault.FailAt(2, kind);  // the first open of this kind belongs to the backup
      EXPECT_EQ(b.Run("COPY = <dir>src/ro.txt <dir>app"), -2);
    }
    EXPECT_EQ(ReadFile(b.dir + "app/ro.txt"), "old");
    EXPECT_EQ(ModeOf(b.dir + "app/ro.txt"), 0444u);
    EXPECT_EQ(b.undo.Count(), 0);
  }
}

TEST(ScriptSweepFindings, RecursiveDeleteRemovesOnlyTheFoldersItEmptied) {
  TScriptBench b;
  WriteFile(b.dir + "app/logs/a.log", "a");
  WriteFile(b.dir + "app/logs/old/b.log", "b");
  fs::create_directories(b.dir + "app/logs/empty");
  fs::create_directories(b.dir + "app/logs/old/emptier");
  const TTree before = Snapshot(b.dir + "app/", {});
  ASSERT_EQ(b.Run("DELETE = <RECURSIVE> <dir>app/logs/*.log"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/logs/a.log"));
  EXPECT_FALSE(Exists(b.dir + "app/logs/old/b.log"));
  // Folders that were empty already cannot come back with an undo: they stay.
  EXPECT_TRUE(FolderIsEmpty(b.dir + "app/logs/empty"));
  EXPECT_TRUE(FolderIsEmpty(b.dir + "app/logs/old/emptier"));

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(Differences(before, Snapshot(b.dir + "app/", {})), "");
}

TEST(ScriptSweepFindings, FoldersTheDeleteEmptiedComeBackWithTheUndo) {
  TScriptBench b;
  WriteFile(b.dir + "app/logs/old/deep/c.log", "c");
  WriteFile(b.dir + "app/keep.txt", "k");
  const TTree before = Snapshot(b.dir + "app/", {});
  ASSERT_EQ(b.Run("DELETE = <RECURSIVE> <dir>app/logs/*.log"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/logs"));
  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(Differences(before, Snapshot(b.dir + "app/", {})), "");
}

struct FaultRow {
  const char* name;
  unsigned kinds;  // operations broken one at a time
  bool diskFull;   // instead: the disk fills up at one write
};

class ScriptFaultSweep : public ::testing::TestWithParam<FaultRow> {};

TEST_P(ScriptFaultSweep, AFailedPackLeavesTheInstallationAsItWas) {
  const FaultRow& row = GetParam();
  const unsigned counted = row.diskFull ? unsigned(vx::fkWrite) : row.kinds;
  vx::TVxFaultPlatform fault;

  // A clean run counts the operations that can break and gives the tree a
  // run must end with when a broken operation did it no harm.
  TTree installed;
  int points = 0;
  {
    TScriptBench b;
    BuildTree(b.dir);
    vx::TVxPlatformScope scope(&fault);
    fault.Reset();
    std::string stop;
    ASSERT_EQ(RunForward(b, stop), kScript.size()) << stop;
    points = fault.Count(counted);
    installed = Snapshot(b.dir, kNotCompared);
  }
  if (points == 0) GTEST_SKIP() << "the script does no operation of this kind";

  for (int n = 1; n <= points; ++n) {
    TScriptBench b;
    BuildTree(b.dir);
    const TTree before = Snapshot(b.dir, kNotCompared);
    size_t done = 0;
    std::string stop = "every line gave 1";
    {
      vx::TVxPlatformScope scope(&fault);
      fault.Reset();
      if (row.diskFull)
        fault.DiskFullAt(n);
      else
        fault.FailAt(n, row.kinds);
      done = RunForward(b, stop);
    }
    SCOPED_TRACE("fault at operation " + std::to_string(n) + " of " + std::to_string(points) +
                 " (" + fault.FiredPath() + "); forward stopped at: " + stop);
    ASSERT_TRUE(fault.Fired());
    if (done == kScript.size()) {
      // A broken operation that did no harm: the pack really is installed.
      // Only a folder that a DELETE emptied but could not remove may stay.
      const std::string& path = fault.FiredPath();
      const bool folderKept = fault.FiredKind() == vx::fkDelete && !path.empty() &&
                              path.back() == '/' && fs::is_directory(path) && fs::is_empty(path);
      const std::string kept =
          folderKept
              ? "  left behind: " + path.substr(b.dir.size(), path.size() - b.dir.size() - 1) + "\n"
              : "";
      EXPECT_EQ(Differences(installed, Snapshot(b.dir, kNotCompared)), kept);
    }

    // The undo runs on the real platform: it is not what is being broken here.
    ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
    EXPECT_EQ(Differences(before, Snapshot(b.dir, kNotCompared)), "");
    EXPECT_EQ(b.undo.Count(), 0);
    EXPECT_TRUE(FolderIsEmpty(b.undoDir));
    EXPECT_EQ(ReadFile(b.dir + "marks/ran"), "ran\n");
    if (HasFailure()) break;  // one broken step is enough to read
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptFaultSweep,
                         ::testing::Values(FaultRow{"OpenForReading", vx::fkOpenRead, false},
                                           FaultRow{"OpenForWriting", vx::fkOpenWrite, false},
                                           FaultRow{"Read", vx::fkRead, false},
                                           FaultRow{"Write", vx::fkWrite, false},
                                           FaultRow{"Close", vx::fkClose, false},
                                           FaultRow{"Rename", vx::fkRename, false},
                                           FaultRow{"Delete", vx::fkDelete, false},
                                           FaultRow{"CreateFolder", vx::fkCreateFolder, false},
                                           FaultRow{"SetMode", vx::fkSetMode, false},
                                           FaultRow{"DiskFull", vx::fkWrite, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the crash sweep ----

// Applies the script as a pack is applied: journal begun on disk, every line,
// then the commit and the backups' removal; a line that fails undoes the pack
// at once. failAt: the line that fails (kScript.size(): none).
struct TApplyOutcome {
  bool committed = false;  // the commit returned (the journal says so on disk)
  bool undone = false;     // the in-process undo returned true
};

const char* const kFailingLine = "NOSUCHCOMMAND = x";

TApplyOutcome ApplyWithJournal(TScriptBench& b, vx::TVxDiskJournal& journal, bool failing) {
  TApplyOutcome outcome;
  b.journalInUse = &journal;
  try {
    journal.Begin("NM 05.11 servidor");
  } catch (...) {
    return outcome;  // nothing ran
  }
  std::string stop;
  bool forward = RunForward(b, stop) == kScript.size();
  if (forward && failing) forward = b.Run(kFailingLine) == 1;
  if (forward) {
    outcome.committed = journal.Commit();
    if (outcome.committed) b.runner.EmptyUndoData();
    return outcome;
  }
  try {
    outcome.undone = b.runner.UndoCurrentUpdate();
  } catch (...) {
    outcome.undone = false;
  }
  return outcome;
}

// What the next start does: a journal left in the undo folder is finished
// forward when committed, undone otherwise. Whether it found a committed one.
bool Recover(const std::string& dir, std::string& failure) {
  TScriptBench r(dir);
  vx::TVxDiskJournal journal(r.undoDir + vx::TVxDiskJournal::kFileName);
  // A journal without even its first record whole: nothing had changed yet.
  if (!journal.Load()) {
    if (fs::exists(journal.Path())) fs::remove(journal.Path());
    return false;
  }
  r.journalInUse = &journal;
  const bool committed = journal.Committed();
  if (committed)
    r.runner.EmptyUndoData();
  else if (!r.runner.UndoCurrentUpdate())
    failure = r.LastText();
  return committed;
}

struct CrashRow {
  const char* name;
  bool failing;  // the script fails at its end: the crash lands while applying or undoing
};

class ScriptCrashSweep : public ::testing::TestWithParam<CrashRow> {};

TEST_P(ScriptCrashSweep, AnyInterruptionEndsInTheOldOrTheNewTree) {
  const CrashRow& row = GetParam();
  vx::TVxFaultPlatform fault;

  TTree installed;
  int points = 0;
  {
    TScriptBench b;
    BuildTree(b.dir);
    vx::TVxDiskJournal journal(b.undoDir + vx::TVxDiskJournal::kFileName);
    vx::TVxPlatformScope scope(&fault);
    fault.Reset();
    const TApplyOutcome clean = ApplyWithJournal(b, journal, row.failing);
    ASSERT_TRUE(row.failing ? clean.undone : clean.committed) << b.LastText();
    points = fault.Count(vx::fkChanges);
    installed = Snapshot(b.dir, kNotCompared);
  }

  for (int n = 1; n <= points + 1; ++n) {
    TScriptBench b;
    BuildTree(b.dir);
    const TTree before = Snapshot(b.dir, kNotCompared);
    TApplyOutcome outcome;
    {
      vx::TVxDiskJournal journal(b.undoDir + vx::TVxDiskJournal::kFileName);
      vx::TVxPlatformScope scope(&fault);
      fault.Reset();
      fault.CrashAt(n);  // points + 1: the run ends without a crash
      outcome = ApplyWithJournal(b, journal, row.failing);
    }
    SCOPED_TRACE("crash at change " + std::to_string(n) + " of " + std::to_string(points) + " (" +
                 fault.FiredPath() + ")");
    ASSERT_EQ(fault.Crashed(), n <= points);
    std::string failure;
    const bool foundCommitted = Recover(b.dir, failure);
    ASSERT_EQ(failure, "");
    // The new tree only when the pack was complete: committed on disk (found
    // by the next start, or finished by the run itself).
    const bool expectNew = !row.failing && (foundCommitted || outcome.committed);
    EXPECT_EQ(Differences(expectNew ? installed : before, Snapshot(b.dir, kNotCompared)), "");
    // Nothing is left in the undo folder, the journal included, and no new
    // content waits beside a file.
    EXPECT_TRUE(!fs::exists(b.undoDir) || FolderIsEmpty(b.undoDir));
    for (const auto& entry : fs::recursive_directory_iterator(b.dir + "app"))
      EXPECT_EQ(entry.path().string().find(".vxnew"), std::string::npos) << entry.path();
    // A second start finds nothing more to do.
    EXPECT_FALSE(fs::exists(b.undoDir + vx::TVxDiskJournal::kFileName));
    if (HasFailure()) break;  // one broken step is enough to read
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ScriptCrashSweep,
                         ::testing::Values(CrashRow{"WhileApplying", false},
                                           CrashRow{"WhileUndoing", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vxtest
