// Fault sweeps: a copy onto an existing or a new target, and a deletion with
// backup, are broken at every file operation in turn (and by a full disk at
// every write); a broken step is never reported as success, and replaying the
// journal puts every file back byte for byte and mode for mode.
#include <gtest/gtest.h>

#include "platform/VxFaultPlatform.h"
#include "support/VxFilesBench.h"

using namespace vxtest;

namespace {

// Each size runs 77 or 5 bytes past a whole number of copy blocks, forcing multi-block copies so a
// write fault can land in mid-file; the distinct tails show any truncation.
const std::string kOld = std::string(vx::TVxFileMaster::kCopyBlockSize + 77, 'o') + "old end";
const std::string kNew = std::string(2 * vx::TVxFileMaster::kCopyBlockSize + 5, 'n') + "new end";

enum class Fault { Operation, DiskFull };

struct SweepCase {
  const char* name;
  Fault fault;
  bool targetExists;
};

class FilesCopySweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FilesCopySweep, NeverReportsABrokenCopyAndTheJournalUndoesIt) {
  const SweepCase& c = GetParam();
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  // A disk-full sweep counts and breaks only writes; an operation sweep counts and breaks every
  // kind.
  const unsigned kinds = c.fault == Fault::DiskFull ? unsigned(vx::fkWrite) : unsigned(vx::fkAll);
  int points = 0;
  // Run 0 sets points, and runs 1 to points each break the nth operation; the loop bound reads
  // points after run 0 has updated it.
  for (int n = 0; n == 0 || n <= points; ++n) {  // run 0 is clean and counts the operations
    SCOPED_TRACE("fault at operation " + std::to_string(n));
    TFilesBench b;
    const std::string source = b.dir + "src/prog", target = b.dir + "app/prog";
    WriteFileMode(source, kNew, 0755);
    if (c.targetExists) WriteFileMode(target, kOld, 0640);
    // Reset comes after the setup writes, so counting and the fault index start at the copy's
    // first operation.
    fault.Reset();
    if (n == 0) {
      ASSERT_EQ(b.Copy(source, target), 1);
      points = fault.Count(kinds);
      ASSERT_GT(points, 1);
      continue;
    }
    if (c.fault == Fault::DiskFull)
      fault.DiskFullAt(n);
    else
      fault.FailAt(n, kinds);
    const int result = b.Copy(source, target);
    ASSERT_TRUE(fault.Fired());
    // A fault on opening, writing, closing or setting the mode of the target itself must make the
    // copy fail; success is allowed only when the fault hit something else.
    const bool hitTarget =
        fault.FiredPath() == target &&
        (fault.FiredKind() & (vx::fkOpenWrite | vx::fkWrite | vx::fkClose | vx::fkSetMode));
    if (hitTarget || c.fault == Fault::DiskFull) {
      EXPECT_NE(result, 1);
    }
    // A reported success must leave a complete target, keeping the old mode 0640 when it replaced
    // a file and the source's 0755 when it is new.
    if (result == 1) {
      EXPECT_EQ(ReadFile(target), kNew);
      EXPECT_EQ(ModeOf(target), c.targetExists ? 0640u : 0755u);
    }
    // Replay runs whether or not the copy succeeded; either way the journal must restore the old
    // target or remove the new one.
    ReplayJournal(b.journal);
    if (c.targetExists) {
      EXPECT_TRUE(ReadFile(target) == kOld) << "target differs after the undo";
      EXPECT_EQ(ModeOf(target), 0640u);
    } else {
      EXPECT_FALSE(Exists(target));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FilesCopySweep,
                         ::testing::Values(SweepCase{"ExistingTarget", Fault::Operation, true},
                                           SweepCase{"NewTarget", Fault::Operation, false},
                                           SweepCase{"ExistingTargetDiskFull", Fault::DiskFull,
                                                     true},
                                           SweepCase{"NewTargetDiskFull", Fault::DiskFull, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three files at different depths and modes, including a read-only 0400, are deleted with a backup
// recorded in the journal.
TEST(FilesDeleteSweep, ABrokenDeletionIsUndoneCompletely) {
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  const std::vector<std::pair<std::string, unsigned>> files = {
      {"a.txt", 0644}, {"sub/b.bin", 0755}, {"sub/deeper/c", 0400}};
  int points = 0;
  for (int n = 0; n == 0 || n <= points; ++n) {
    SCOPED_TRACE("fault at operation " + std::to_string(n));
    TFilesBench b;
    const std::string root = b.dir + "tree/";
    for (const auto& [name, mode] : files) WriteFileMode(root + name, "content of " + name, mode);
    fault.Reset();
    // Faults hit any kind of operation, and run 0 counts them all with Count().
    if (n > 0) fault.FailAt(n, vx::fkAll);
    bool removed = false;
    // A fault may surface as an exception or as a false return; both count as not removed.
    try {
      removed = b.fm.DeleteDirectory(root + "*", true, true, &b.journal, true);
    } catch (const std::exception&) {
      removed = false;
    }
    if (n == 0) {
      ASSERT_TRUE(removed);
      ASSERT_FALSE(Exists(root));
      // The count from the clean run sets how many faulted runs follow.
      points = fault.Count();
    }
    if (removed) {
      EXPECT_FALSE(Exists(root));
    }
    // In every run, failed or not, replaying the journal must bring back each file's content and
    // mode.
    ReplayJournal(b.journal);
    for (const auto& [name, mode] : files) {
      EXPECT_EQ(ReadFile(root + name), "content of " + name) << name;
      EXPECT_EQ(ModeOf(root + name), mode) << name;
    }
  }
}

}  // namespace
