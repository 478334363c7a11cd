// Texts for the user: file sizes with units, percentages. The decimal
// separator taken from the user's locale is tested in
// integration/common_locale.cpp.
#include <gtest/gtest.h>

#include "common/VxUserTexts.h"

namespace vx {
namespace {

TEST(CommonUserTexts, FormatFileSizeWithAGivenSeparator) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0 b"},
      {1, "1 b"},
      {1024, "1024 b"},
      {1025, "1 Kb"},  // 1.0009 rounds to a whole number
      {1536, "1.50  Kb"},
      {1100, "1.07  Kb"},
      {1048576, "1024 Kb"},
      {1048577, "1 Mb"},
      {2097152, "2 Mb"},
      {1500000, "1.43  Mb"},
      {1073741824, "1024 Mb"},
      {1073741825, "1 Gb"},
      {2684354560, "2.50  Gb"},
      {1099511627776, "1024 Gb"},
      {1099511627777, "1 Tb"},
      {1649267441664, "1.50  Tb"},
      {-5, "-5 b"},
      {-1536, "-1.50  Kb"},
      {INT64_MIN, "-8388608 Tb"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(FormatFileSize(size, "."), text) << size;

  // Only the decimal separator changes with the locale.
  const std::vector<std::pair<int64_t, std::string>> comma = {
      {1536, "1,50  Kb"}, {-1536, "-1,50  Kb"}, {2097152, "2 Mb"}, {1024, "1024 b"}};
  for (const auto& [size, text] : comma) EXPECT_EQ(FormatFileSize(size, ","), text) << size;
  EXPECT_EQ(FormatFileSize(1536, "\u066B"), "1\u066B50  Kb");  // a separator of two bytes
}

TEST(CommonUserTexts, Percent) {
  struct Case {
    int64_t total, done;
    int percent;
  };
  const std::vector<Case> cases = {
      {0, 5, 100},
      {-1, 5, 100},
      {3, 1, 33},
      {3, 2, 66},
      {3, 3, 100},
      {100, -50, 50},
      {10, 20, 200},
      {200, 1, 0},
      {INT64_MAX, INT64_MAX, 100},
      {INT64_MAX, INT64_MAX / 2, 49},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Percent(c.total, c.done), c.percent) << c.total << " " << c.done;
}

}  // namespace
}  // namespace vx
