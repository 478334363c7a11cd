// A copy that runs out of disk space: it says so (not "in use or protected"),
// a partial file that nothing would ever remove goes at once (a pack copied
// into the updates folder, a backup), and a journaled target is left to its
// journal line. First with injected faults at each write and close, then on a
// small file system that is really full.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/uVxFileTexts.h"
#include "platform/VxFaultPlatform.h"
#include "support/VxFilesBench.h"
#include "support/VxTinyFs.h"

using namespace vxtest;

namespace {

std::string CopyNoSpace(const std::string& target) {
  return vx::TVxValidatorMaster::NoSpaceText("para copiar \"" + target + "\"");
}

std::string BackupNoSpace(const std::string& file, const std::string& undo) {
  return vx::TVxValidatorMaster::NoSpaceText("para hacer la copia de seguridad de \"" + file +
                                             "\" en \"" + undo + "\"");
}

bool EmptyOrMissing(const std::string& folder) {
  return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
}

enum class Inject { DiskFullAtWrite, NoSpaceAtClose, IoErrorAtWrite, Cancel };

struct NoSpaceCase {
  const char* name;
  bool journal;
  bool targetExists;
  Inject inject;
  int nth;  // the write or close that fails (the backup comes first)
  int result;
  const char* outcome;  // "copy" or "backup": the no-space text; "plain": the usual one
  const char* target;   // what the target holds afterwards (nullptr: it is gone)
  int journalLines;
};

class FilesNoSpace : public ::testing::TestWithParam<NoSpaceCase> {};

TEST_P(FilesNoSpace, SaysSoAndLeavesNoUselessPartialFile) {
  const NoSpaceCase& c = GetParam();
  TFilesBench b;
  const std::string source = b.dir + "src/NM0512.zip", target = b.dir + "updates/NM0512.zip";
  WriteFile(source, "the new pack");
  if (c.targetExists) WriteFile(target, "an older copy");
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  fault.SetLinks(false);  // the backup is a copy that can meet the full disk
  switch (c.inject) {
    case Inject::DiskFullAtWrite:
      fault.DiskFullAt(c.nth);
      break;
    case Inject::NoSpaceAtClose:
      fault.FailAt(c.nth, vx::fkClose, true);
      break;
    case Inject::IoErrorAtWrite:
      fault.FailAt(c.nth, vx::fkWrite);
      break;
    case Inject::Cancel:
      b.comm.cancelled = true;
      break;
  }
  EXPECT_EQ(b.Copy(source, target, false, false, c.journal), c.result);
  const std::string outcome = c.outcome;
  std::string text = b.LastText();  // any text for a cancel
  if (outcome == "copy") text = CopyNoSpace(target);
  if (outcome == "backup") text = BackupNoSpace(target, b.undo);
  if (outcome == "plain") text = vx::kTextTargetNotWritten;
  EXPECT_EQ(b.LastText(), text);
  EXPECT_EQ(Exists(target), c.target != nullptr);
  EXPECT_EQ(ReadFile(target), c.target ? c.target : "");
  EXPECT_EQ(b.journal.Count(), c.journalLines);
  if (c.journal && c.result != 1) {
    ReplayJournal(b.journal);
    EXPECT_EQ(ReadFile(target), c.targetExists ? "an older copy" : "");
  }
  EXPECT_TRUE(c.result != -3 || EmptyOrMissing(b.undo));  // no partial backup left
  EXPECT_FALSE(Exists(vx::TVxFileMaster::TempName(target)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilesNoSpace,
    ::testing::Values(
        // A pack copied into the updates folder (no journal): what was written goes.
        NoSpaceCase{"PackCopyDiskFull", false, false, Inject::DiskFullAtWrite, 1, 0, "copy",
                    nullptr, 0},
        NoSpaceCase{"PackCopyOverAnOlderCopyDiskFull", false, true, Inject::DiskFullAtWrite, 1, 0,
                    "copy", nullptr, 0},
        NoSpaceCase{"PackCopyNoSpaceAtClose", false, false, Inject::NoSpaceAtClose, 1, 0, "copy",
                    nullptr, 0},
        NoSpaceCase{"PackCopyCancelled", false, false, Inject::Cancel, 0, -2, "", nullptr, 0},
        NoSpaceCase{"PackCopyIoError", false, false, Inject::IoErrorAtWrite, 1, 0, "plain", nullptr,
                    0},
        // With a journal: a backup that does not fit goes and the target is untouched...
        NoSpaceCase{"BackupDiskFull", true, true, Inject::DiskFullAtWrite, 1, -3, "backup",
                    "an older copy", 0},
        NoSpaceCase{"BackupNoSpaceAtClose", true, true, Inject::NoSpaceAtClose, 1, -3, "backup",
                    "an older copy", 0},
        // ...and a target that does not fit is never touched: its new content,
        // written beside it, goes (a new file keeps its line, whose undo
        // removes the folders made for it).
        NoSpaceCase{"TargetDiskFull", true, true, Inject::DiskFullAtWrite, 2, 0, "copy",
                    "an older copy", 0},
        NoSpaceCase{"NewTargetDiskFull", true, false, Inject::DiskFullAtWrite, 1, 0, "copy",
                    nullptr, 1},
        NoSpaceCase{"TargetIoError", true, true, Inject::IoErrorAtWrite, 2, 0, "plain",
                    "an older copy", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same on a small file system that is really full (ENOSPC from the kernel).
TEST(FilesNoSpaceReal, APackThatDoesNotFitLeavesTheDiskAsItWas) {
  TFilesBench b;
  TinyFileSystem small(b.dir + "updates", "1m");
  VX_SKIP_WITHOUT(small);
  const int64_t freeBefore = small.FreeBytes();
  const std::string pack = b.dir + "cd/NM0512.zip", copy = b.dir + "updates/NM0512.zip";
  WriteFile(pack, Incompressible(3 << 20));
  EXPECT_EQ(b.Copy(pack, copy, false, false, false), 0);
  EXPECT_EQ(b.LastText(), CopyNoSpace(copy));
  EXPECT_EQ(b.comm.statuses.back(), CopyNoSpace(copy));
  EXPECT_FALSE(Exists(copy));
  EXPECT_EQ(small.FreeBytes(), freeBefore);
  // A pack that fits is copied as ever.
  WriteFile(pack, Incompressible(300 << 10));
  EXPECT_EQ(b.Copy(pack, copy, false, false, false), 1);
  EXPECT_TRUE(ReadFile(copy) == ReadFile(pack));
}

TEST(FilesNoSpaceReal, ABackupThatDoesNotFitLeavesTheTargetAndNoPartialBackup) {
  TFilesBench b;
  TinyFileSystem small(b.undo, "1m");
  VX_SKIP_WITHOUT(small);
  const std::string source = b.dir + "pack/prog", target = b.dir + "app/prog";
  const std::string old = Incompressible(2 << 20, 7);
  WriteFile(source, "programa 05.12");
  WriteFile(target, old);
  EXPECT_EQ(b.Copy(source, target), -3);
  EXPECT_EQ(b.LastText(), BackupNoSpace(target, b.undo));
  EXPECT_TRUE(ReadFile(target) == old);
  EXPECT_TRUE(EmptyOrMissing(b.undo));
  EXPECT_EQ(b.journal.Count(), 0);
}

TEST(FilesNoSpaceReal, ATargetThatDoesNotFitIsNeverTouched) {
  TFilesBench b;
  TinyFileSystem small(b.dir + "app", "1m");
  VX_SKIP_WITHOUT(small);
  const std::string source = b.dir + "pack/datos.bin", target = b.dir + "app/datos.bin";
  WriteFile(source, Incompressible(2 << 20, 3));
  WriteFile(target, "datos 05.10");
  EXPECT_EQ(b.Copy(source, target), 0);
  EXPECT_EQ(b.LastText(), CopyNoSpace(target));
  // The new content was written beside the target and given up: the target is
  // the file it was, and there is nothing to undo.
  EXPECT_EQ(ReadFile(target), "datos 05.10");
  EXPECT_FALSE(Exists(vx::TVxFileMaster::TempName(target)));
  EXPECT_TRUE(b.Lines().empty());
}

}  // namespace
