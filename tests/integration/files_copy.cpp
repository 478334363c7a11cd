// Copy with backup on real files: backup names, version and overwrite rules,
// journal lines, permission bits, progress, cancel and the failure texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "files/uVxFileTexts.h"
#include "platform/VxFaultPlatform.h"
#include "support/VxFilesBench.h"
#include "support/VxTestPlatform.h"

using namespace vxtest;

namespace {

TEST(FilesCopy, BackupNamesFollowTheSequenceWhenOneFileIsReplacedThreeTimes) {
  TFilesBench b;
  const std::string target = b.dir + "app/prog.dat";
  WriteFile(target, "v0");
  for (const char* next : {"v1", "v2", "v3"}) {
    WriteFile(b.dir + "src/prog.dat", next);
    ASSERT_EQ(b.Copy(b.dir + "src/prog.dat", target), 1) << b.LastText();
    EXPECT_EQ(b.LastText(), "Copiado.");
  }
  EXPECT_EQ(ReadFile(target), "v3");
  EXPECT_EQ(ReadFile(b.undo + "prog.dat"), "v0");
  EXPECT_EQ(ReadFile(b.undo + "prog.dat.0"), "v1");
  EXPECT_EQ(ReadFile(b.undo + "prog.dat.1"), "v2");
  EXPECT_EQ(b.Lines(),
            (std::vector<std::string>{"COPY \"" + b.undo + "prog.dat\" \"" + target + "\"",
                                      "COPY \"" + b.undo + "prog.dat.0\" \"" + target + "\"",
                                      "COPY \"" + b.undo + "prog.dat.1\" \"" + target + "\""}));
}

TEST(FilesCopy, NewTargetIsJournaledAsDeleteAndItsFoldersAreCreated) {
  TFilesBench b;
  WriteFile(b.dir + "src/new.txt", "fresh");
  const std::string target = b.dir + "deep/er/new.txt";
  ASSERT_EQ(b.Copy(b.dir + "src/new.txt", target), 1);
  EXPECT_EQ(ReadFile(target), "fresh");
  EXPECT_EQ(b.Lines(), std::vector<std::string>{"DELETE \"" + target + "\""});
  EXPECT_FALSE(Exists(b.undo));  // nothing was saved
}

struct VersionCase {
  const char* name;
  const char* sourceVersion;
  const char* targetVersion;  // nullptr: no target file
  bool checkVersion, noOverwrite, withJournal;
  const char* text;
  bool copied;
  const char* journalCommand;  // "" none
};

class FilesCopyRules : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FilesCopyRules, DecideWhetherTheTargetIsReplaced) {
  const VersionCase& c = GetParam();
  TFilesBench b;
  TestPlatform platform;  // file versions from its table
  vx::TVxPlatformScope scope(&platform);
  const std::string source = b.dir + "src/lib.bin", target = b.dir + "app/lib.bin";
  WriteFile(source, "new");
  platform.versions[source] = c.sourceVersion;
  if (c.targetVersion) {
    WriteFile(target, "old");
    platform.versions[target] = c.targetVersion;
  }
  EXPECT_EQ(b.Copy(source, target, c.checkVersion, c.noOverwrite, c.withJournal), 1);
  EXPECT_EQ(b.LastText(), c.text);
  EXPECT_EQ(ReadFile(target), c.copied ? "new" : "old");
  EXPECT_EQ(b.journal.GetCommand(0), c.journalCommand);
  if (!c.copied) {
    EXPECT_EQ(b.comm.logs.back(), "Copiar: " + source + " a " + target);
  }
}

const char* kLower = "No se copia porque la versión a copiar es inferior.";
const char* kExists = "No se copia porque ya existe.";

INSTANTIATE_TEST_SUITE_P(
    Table, FilesCopyRules,
    ::testing::Values(
        VersionCase{"LowerSourceIsKept", "1.2.0.9", "1.2.1.0", true, false, true, kLower, false,
                    ""},
        VersionCase{"EqualWithNoOverwrite", "1.2.1.0", "1.2.1.0", true, true, true, kExists, false,
                    ""},
        VersionCase{"HigherWithNoOverwrite", "2.0", "1.9.9", true, true, true, kExists, false, ""},
        VersionCase{"EqualVersionIsReplaced", "6.0.6470", "6.0.6470.0", true, false, true,
                    "Copiado.", true, "COPY"},
        VersionCase{"MissingTargetIsCopied", "1.0", nullptr, true, true, true, "Copiado.", true,
                    "DELETE"},
        VersionCase{"OnlyTargetHasVersion", "", "1.0", true, false, true, kLower, false, ""},
        VersionCase{"OnlySourceHasVersion", "1.0", "", true, false, true, "Copiado.", true, "COPY"},
        VersionCase{"PartThatIsNoNumber", "1.x", "1.0", true, false, true, kLower, false, ""},
        VersionCase{"VersionTestWithoutJournal", "1.0", "2.0", true, false, false, kLower, false,
                    ""},
        VersionCase{"NoOverwriteNeedsAJournal", "1.0", "1.0", false, true, false, "Copiado.", true,
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilesCopy, ReadOnlyTargetIsReplacedWithJournalAndItAndItsBackupKeepTheirMode) {
  TFilesBench b;
  const std::string source = b.dir + "src/tool", target = b.dir + "app/tool";
  WriteFileMode(source, "#!/bin/sh\necho new\n", 0755);
  WriteFileMode(target, "old", 0444);
  ASSERT_EQ(b.Copy(source, target), 1) << b.LastText();
  EXPECT_EQ(ReadFile(target), "#!/bin/sh\necho new\n");
  EXPECT_EQ(ModeOf(target), 0444u);  // a replaced file keeps its own bits
  EXPECT_EQ(ReadFile(b.undo + "tool"), "old");
  EXPECT_EQ(ModeOf(b.undo + "tool"), 0444u);
}

TEST(FilesCopy, RestorePutsBackupAndModeBackOverAReadOnlyFile) {
  TFilesBench b;
  WriteFileMode(b.undo + "cfg", "saved", 0640);
  WriteFileMode(b.dir + "app/cfg", "new", 0444);
  ASSERT_EQ(b.Copy(b.undo + "cfg", b.dir + "app/cfg", false, false, false, true), 1);
  EXPECT_EQ(b.LastText(), "Restaurado.");
  EXPECT_EQ(ReadFile(b.dir + "app/cfg"), "saved");
  EXPECT_EQ(ModeOf(b.dir + "app/cfg"), 0640u);
  EXPECT_EQ(b.journal.Count(), 0);
}

TEST(FilesCopy, NewFileGetsTheSourcePermissionBits) {
  TFilesBench b;
  for (unsigned mode : {0755u, 0600u, 0444u}) {
    const std::string name = "f" + std::to_string(mode);
    WriteFileMode(b.dir + "src/" + name, "x", mode);
    ASSERT_EQ(b.Copy(b.dir + "src/" + name, b.dir + "app/" + name), 1);
    EXPECT_EQ(ModeOf(b.dir + "app/" + name), mode) << name;
  }
}

TEST(FilesCopy, MissingSourceGivesMinusOneAndTouchesNothing) {
  TFilesBench b;
  WriteFile(b.dir + "app/keep", "keep");
  for (const std::string& source : {b.dir + "src/none", b.dir + "app/"}) {
    EXPECT_EQ(b.Copy(source, b.dir + "app/keep"), -1) << source;
    EXPECT_EQ(b.LastText(), "El archivo de origen no existe, está en uso o está protegido.");
  }
  EXPECT_EQ(ReadFile(b.dir + "app/keep"), "keep");
  EXPECT_EQ(b.journal.Count(), 0);
}

TEST(FilesCopy, AFileCopiedOntoItselfKeepsItsContent) {
  TFilesBench b;
  WriteFile(b.dir + "app/self.txt", "precious");
  // The same file under another name too: a symbolic or a hard link.
  ASSERT_EQ(::symlink((b.dir + "app/self.txt").c_str(), (b.dir + "app/soft.txt").c_str()), 0);
  ASSERT_EQ(::link((b.dir + "app/self.txt").c_str(), (b.dir + "app/hard.txt").c_str()), 0);
  for (const std::string& same : {b.dir + "app/self.txt", b.dir + "app/../app/self.txt",
                                  b.dir + "app/soft.txt", b.dir + "app/hard.txt"}) {
    EXPECT_EQ(b.Copy(b.dir + "app/self.txt", same, false, false, false), 1);
    EXPECT_EQ(ReadFile(b.dir + "app/self.txt"), "precious");
  }
}

// A target is written over in place: whatever its old length, it ends as its
// source byte for byte, its backup as it was, and the journal puts it back.
TEST(FilesCopy, ReplacedTargetsEndExactlyAsTheirSource) {
  const std::string block(static_cast<size_t>(vx::TVxFileMaster::kCopyBlockSize), 'b');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a long old text", "new"},
      {"old", "a longer new text"},
      {"old text", ""},
      {"", "new"},
      {block + "tail", "short"},
      {"short", block + "x"},
      {block + "old", block + "n"},
  };
  TFilesBench b;
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [old, fresh] = cases[i];
    const std::string name = "f" + std::to_string(i);
    WriteFile(b.dir + "app/" + name, old);
    WriteFile(b.dir + "src/" + name, fresh);
    ASSERT_EQ(b.Copy(b.dir + "src/" + name, b.dir + "app/" + name), 1) << name;
    EXPECT_TRUE(ReadFile(b.dir + "app/" + name) == fresh) << name;
    EXPECT_TRUE(ReadFile(b.undo + name) == old) << name;
  }
  ReplayJournal(b.journal);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(ReadFile(b.dir + "app/f" + std::to_string(i)) == cases[i].first) << i;
}

// Many files of one name, each with its own backup: the names run on in
// sequence past one that another run left behind, and the undo is exact.
TEST(FilesCopy, ManyFilesOfOneNameGetBackupsOfTheirOwn) {
  TFilesBench b;
  WriteFile(b.undo + "x.dat.1", "left by an earlier run");
  const int count = 40;
  for (int i = 0; i < count; ++i) {
    const std::string folder = "m" + std::to_string(i) + "/";
    WriteFile(b.dir + "app/" + folder + "x.dat", "old " + std::to_string(i));
    WriteFile(b.dir + "src/" + folder + "x.dat", "new " + std::to_string(i));
    ASSERT_EQ(b.Copy(b.dir + "src/" + folder + "x.dat", b.dir + "app/" + folder + "x.dat"), 1);
  }
  std::vector<std::string> expected;
  for (int i = 0, n = -1; i < count; ++i, ++n) {
    if (n == 1) ++n;  // taken already
    char suffix[16] = "";
    if (n >= 0) std::snprintf(suffix, sizeof suffix, ".%X", n);
    const std::string backup = b.undo + "x.dat" + suffix;
    expected.push_back("COPY \"" + backup + "\" \"" + b.dir + "app/m" + std::to_string(i) +
                       "/x.dat\"");
    EXPECT_EQ(ReadFile(backup), "old " + std::to_string(i));
  }
  EXPECT_EQ(b.Lines(), expected);
  EXPECT_EQ(ReadFile(b.undo + "x.dat.1"), "left by an earlier run");
  ReplayJournal(b.journal);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(ReadFile(b.dir + "app/m" + std::to_string(i) + "/x.dat"), "old " + std::to_string(i));
}

// A link in the undo folder holds its name: a backup never writes through it.
TEST(FilesCopy, ABackupNeverWritesThroughALinkInTheUndoFolder) {
  TFilesBench b;
  WriteFile(b.dir + "app/prog.dat", "old");
  WriteFile(b.dir + "src/prog.dat", "new");
  WriteFile(b.dir + "elsewhere", "keep");
  std::filesystem::create_directories(b.undo);
  ASSERT_EQ(::symlink((b.dir + "nowhere").c_str(), (b.undo + "prog.dat").c_str()), 0);
  ASSERT_EQ(::symlink((b.dir + "elsewhere").c_str(), (b.undo + "prog.dat.0").c_str()), 0);
  ASSERT_EQ(b.Copy(b.dir + "src/prog.dat", b.dir + "app/prog.dat"), 1) << b.LastText();
  EXPECT_EQ(ReadFile(b.undo + "prog.dat.1"), "old");
  EXPECT_EQ(b.Lines(), std::vector<std::string>{"COPY \"" + b.undo + "prog.dat.1\" \"" + b.dir +
                                                "app/prog.dat\""});
  EXPECT_FALSE(Exists(b.dir + "nowhere"));
  EXPECT_EQ(ReadFile(b.dir + "elsewhere"), "keep");
}

TEST(FilesCopy, ZeroByteSourceIsCopiedAndShowsOneHundredPercent) {
  TFilesBench b;
  WriteFile(b.dir + "src/empty", "");
  ASSERT_EQ(b.Copy(b.dir + "src/empty", b.dir + "app/empty"), 1);
  EXPECT_TRUE(Exists(b.dir + "app/empty"));
  EXPECT_EQ(b.comm.progress, std::vector<int>{100});
  EXPECT_EQ(b.comm.statuses.back(), "Copiado.");
}

TEST(FilesCopy, ProgressIsShownPerWholePercentAndMessagesArePumpedPerBlock) {
  TFilesBench b;
  const int64_t size = 3 * vx::TVxFileMaster::kCopyBlockSize + 1234;
  WriteFile(b.dir + "src/big", std::string(static_cast<size_t>(size), 'b'));
  ASSERT_EQ(b.Copy(b.dir + "src/big", b.dir + "app/big", false, false, false), 1);
  EXPECT_EQ(ReadFile(b.dir + "app/big").size(), static_cast<size_t>(size));
  EXPECT_EQ(b.total, size);
  EXPECT_EQ(b.done, size);
  ASSERT_FALSE(b.comm.progress.empty());
  EXPECT_EQ(b.comm.progress.back(), 100);
  for (size_t i = 1; i < b.comm.progress.size(); ++i)
    EXPECT_LT(b.comm.progress[i - 1], b.comm.progress[i]);
  EXPECT_LE(b.app.pumps, 5);  // four blocks and the final empty read
  EXPECT_NE(std::find(b.comm.statuses.begin(), b.comm.statuses.end(), "@Copiando... (100 %)"),
            b.comm.statuses.end());
}

TEST(FilesCopy, CancelKeepsTheJournalLineAndLeavesLastTextUnchanged) {
  TFilesBench b;
  WriteFile(b.dir + "src/data", std::string(2 * vx::TVxFileMaster::kCopyBlockSize, 'n'));
  WriteFile(b.dir + "app/data", "old");
  b.comm.cancelled = true;
  // The backup is a one-block copy: the cancel is seen there first.
  EXPECT_EQ(b.Copy(b.dir + "src/data", b.dir + "app/data"), -2);
  EXPECT_EQ(b.LastText(), "TVxFileMaster.VxCopyFile");
  EXPECT_EQ(ReadFile(b.dir + "app/data"), "old");
  EXPECT_EQ(b.journal.Count(), 0);

  // A new file is written beside its name and appears only once complete: a
  // cancelled copy leaves neither the file nor its partial content. Its line
  // stays, so that the undo removes the folders made for it.
  b.comm.cancelled = true;
  EXPECT_EQ(b.Copy(b.dir + "src/data", b.dir + "app/other"), -2);
  EXPECT_EQ(b.Lines(), std::vector<std::string>{"DELETE \"" + b.dir + "app/other\""});
  EXPECT_FALSE(Exists(b.dir + "app/other"));
  EXPECT_FALSE(Exists(vx::TVxFileMaster::TempName(b.dir + "app/other")));
}

TEST(FilesCopy, BackupOnlySavesTheSourceAndJournalsIt) {
  TFilesBench b;
  WriteFileMode(b.dir + "app/old.cfg", "cfg", 0600);
  ASSERT_EQ(b.Copy(b.dir + "app/old.cfg", ""), 1);
  EXPECT_EQ(ReadFile(b.undo + "old.cfg"), "cfg");
  EXPECT_EQ(ModeOf(b.undo + "old.cfg"), 0600u);
  EXPECT_EQ(b.Lines(), std::vector<std::string>{"COPY \"" + b.undo + "old.cfg\" \"" + b.dir +
                                                "app/old.cfg\""});
}

TEST(FilesCopy, FolderThatCannotBeCreatedFailsWithZero) {
  TFilesBench b;
  WriteFile(b.dir + "src/a", "a");
  WriteFile(b.dir + "blocker", "a file where a folder should be");
  EXPECT_EQ(b.Copy(b.dir + "src/a", b.dir + "blocker/sub/a"), 0);
  EXPECT_EQ(b.LastText(), "No se puede crear la carpeta de destino.");
  ASSERT_GE(b.comm.statuses.size(), 2u);
  EXPECT_EQ(b.comm.statuses[b.comm.statuses.size() - 2], "Se produjo un error al copiar.");
  EXPECT_EQ(b.journal.Count(), 0);
}

struct FailureCase {
  const char* name;
  unsigned kinds;
  int nth;
  int result;
  const char* text;
  int journalLines;
};

class FilesCopyFailures : public ::testing::TestWithParam<FailureCase> {};

// With an existing target and a journal the operations run in this order:
// read source (backup: open target, open backup, ...), then open source, open
// the new content beside the target, rename it over the target. The undo folder
// is taken to lie on another file system, so that the backup is a copy.
TEST_P(FilesCopyFailures, GiveTheirResultAndText) {
  const FailureCase& c = GetParam();
  TFilesBench b;
  WriteFile(b.dir + "src/f", "new");
  WriteFile(b.dir + "app/f", "old");
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  fault.SetLinks(false);
  fault.FailAt(c.nth, c.kinds);
  EXPECT_EQ(b.Copy(b.dir + "src/f", b.dir + "app/f"), c.result);
  EXPECT_TRUE(fault.Fired());
  EXPECT_EQ(b.LastText(), c.text);
  EXPECT_EQ(b.journal.Count(), c.journalLines);
  // Whatever failed, the target holds a whole file and no new content waits beside it.
  EXPECT_EQ(ReadFile(b.dir + "app/f"), c.result == 1 ? "new" : "old");
  EXPECT_FALSE(Exists(vx::TVxFileMaster::TempName(b.dir + "app/f")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilesCopyFailures,
    ::testing::Values(
        FailureCase{"BackupNotWritten", vx::fkOpenWrite, 1, -3, vx::kTextBackupFailed, 0},
        FailureCase{"BackupWriteFails", vx::fkWrite, 1, -3, vx::kTextBackupFailed, 0},
        FailureCase{"BackupCloseFails", vx::fkClose, 1, -3, vx::kTextBackupFailed, 0},
        FailureCase{"UndoFolderNotCreated", vx::fkCreateFolder, 1, -3, vx::kTextBackupFailed, 0},
        FailureCase{"TargetNotOpened", vx::fkOpenWrite, 2, 0, vx::kTextTargetNotWritten, 0},
        // The new content is withdrawn with its line: the target was never touched.
        FailureCase{"TargetWriteFails", vx::fkWrite, 2, 0, vx::kTextTargetNotWritten, 0},
        FailureCase{"TargetCloseFails", vx::fkClose, 2, 0, vx::kTextTargetNotWritten, 0},
        FailureCase{"TargetModeNotSet", vx::fkSetMode, 2, 0, vx::kTextTargetNotWritten, 0},
        // The rename over the target fails: the line stays for the undo.
        FailureCase{"TargetNotReplaced", vx::fkRename, 1, 0, vx::kTextTargetNotWritten, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
