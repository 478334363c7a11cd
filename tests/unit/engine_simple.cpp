// The update code's switches and the version text of the simple mode.
#include <gtest/gtest.h>

#include "engine/uVxProcessMasterSimple.h"

using vx::TVxProcessMasterSimple;

namespace {

TEST(SimpleCodeTest, SwitchesAndBlanksLeaveTheCodeAndSetTheirFlags) {
  struct Case {
    const char* typed;
    const char* sent;
    bool reinstall, testMode;  // from reinstall on, test mode off
  };
  const std::vector<Case> cases = {
      {"ab12 cd/r-", "ab12cd", false, false},
      {"X/R", "X", true, false},
      {"X/R-", "X", false, false},
      // "/R+" comes after "/R-" in the table: the later switch wins.
      {"X/r+/R-", "X", true, false},
      {"X/T", "X", true, true},
      {"X/t+/T-", "X", true, true},
      {"/R-X/T+", "X", false, true},
      // "/R-" goes before "/R" is looked for: it is never read as "/R" and "-".
      {"A/R-B/R", "AB", true, false},
      {"  A B  C ", "ABC", true, false},
      {"", "", true, false},
  };
  for (const Case& c : cases) {
    bool reinstall = true, test = false;
    EXPECT_EQ(TVxProcessMasterSimple::RemoveSwitches(c.typed, reinstall, test), c.sent) << c.typed;
    EXPECT_EQ(reinstall, c.reinstall) << c.typed;
    EXPECT_EQ(test, c.testMode) << c.typed;
  }
}

TEST(SimpleCodeTest, TheVersionTextDropsLeadingZeros) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"03.05", "3.5"}, {"12.10", "12.10"}, {"00.00", "0.0"}, {"05.12", "5.12"},
      {"AB.05", ""},    {"0305", ""},       {"", ""},         {"03.", ""},
  };
  for (const auto& [version, text] : cases)
    EXPECT_EQ(TVxProcessMasterSimple::SimpleVersionText(version), text) << version;
}

}  // namespace
