// Download progress texts: one line per whole percentage, the speed sampled
// between two such lines, and sizes beyond 2 GiB.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "transfer/uVxDownloadProgress.h"

namespace vx {
namespace {

// The speed is written with the user's decimal separator; these texts are
// those of the C locale.
class TransferProgress : public ::testing::Test {
 protected:
  void SetUp() override { setenv("LC_ALL", "C", 1); }
};

TEST_F(TransferProgress, WritesTheSpeedText) {
  struct Case {
    int64_t bytes;
    uint64_t ms;
    const char* text;
  };
  const Case cases[] = {
      {512, 1000, "   512 b/s"},
      {1024, 1000, "   1024 b/s"},
      {2048, 1000, "   2 Kb/s"},
      {3072, 2000, "   1.50  Kb/s"},
      {1000, 2000, "   500 b/s"},
      {10 * 1048576LL, 1000, "   10 Mb/s"},
      {5LL * 1073741824, 2000, "   2.50  Gb/s"},
      {123456, 0, "   0 b/s"},  // no time has passed
  };
  for (const Case& c : cases) EXPECT_EQ(SpeedText(c.bytes, c.ms), c.text) << c.bytes;
}

TEST_F(TransferProgress, ShowsOneLinePerWholePercentageWithSpeed) {
  TVxDownloadProgress p;
  p.Start(1000000, 300000);
  EXPECT_EQ(p.Shown(), 30);
  EXPECT_EQ(p.StartText(), "Descargando... (30 %)");
  EXPECT_EQ(p.Add(5000, 1000), "");  // still 30 %, sampling not started
  // First new percentage: sampling starts, no speed yet.
  EXPECT_EQ(p.Add(5000, 1100), "@Descargando... (31 %)");
  EXPECT_EQ(p.Add(4000, 1200), "");
  // 5000 + 4000 + 6000 bytes in the 500 ms since the sample started.
  EXPECT_EQ(p.Add(6000, 1600), "@Descargando... (32 %)   29.30  Kb/s");
  EXPECT_EQ(p.Add(680000, 2600), "@Descargando... (100 %)   664.06  Kb/s");
  EXPECT_EQ(p.Position(), 1000000);
}

TEST_F(TransferProgress, HandlesEmptyAndHugeFiles) {
  TVxDownloadProgress empty;
  empty.Start(0, 0);
  EXPECT_EQ(empty.StartText(), "Descargando... (100 %)");

  const int64_t gib = 1073741824LL;
  TVxDownloadProgress big;
  big.Start(3 * gib, 5 * gib / 2);  // resume at 2.5 GiB of 3 GiB
  EXPECT_EQ(big.Shown(), 83);
  EXPECT_EQ(big.Add(gib / 2, 10), "@Descargando... (100 %)");
  EXPECT_EQ(big.Position(), 3 * gib);
}

}  // namespace
}  // namespace vx
