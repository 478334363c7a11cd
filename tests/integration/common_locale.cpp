// The decimal separator of file sizes follows the user's numeric locale. A
// Spanish locale is built with localedef into a scratch folder (LOCPATH), so
// the test needs no locale installed on the machine.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/VxUserTexts.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

TEST(CommonLocale, FileSizesUseTheDecimalSeparatorOfTheUsersNumericLocale) {
  const std::string locales = vxtest::MakeTempDir("locales");
  const vxtest::RunResult made = vxtest::RunProgram(
      "/usr/bin/localedef", {"-i", "es_ES", "-f", "UTF-8", locales + "es_ES.UTF-8"});
  const bool spanish = vxtest::Exists(locales + "es_ES.UTF-8/LC_NUMERIC");
  setenv("LOCPATH", locales.c_str(), 1);

  struct Case {
    const char* what;
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    const char* separator;
  };
  const Case cases[] = {
      // Without a usable locale the separator is a point.
      {"nothing set", nullptr, nullptr, nullptr, "."},
      {"the C locale", "C", nullptr, nullptr, "."},
      {"C.UTF-8 by the language", nullptr, nullptr, "C.UTF-8", "."},
      {"a locale that is not installed", nullptr, "xx_XX.UTF-8", "C.UTF-8", "."},
      {"a name that is no locale", "../../etc/passwd", nullptr, nullptr, "."},
      // The C library's order: LC_ALL, then LC_NUMERIC, then LANG.
      {"the numeric locale", nullptr, "es_ES.UTF-8", "C.UTF-8", ","},
      {"the language", nullptr, nullptr, "es_ES.UTF-8", ","},
      {"LC_ALL before the rest", "es_ES.UTF-8", "C", "C", ","},
      {"C before the language", nullptr, "C", "es_ES.UTF-8", "."},
      {"C by LC_ALL", "C", "es_ES.UTF-8", "es_ES.UTF-8", "."},
      {"an empty LC_ALL counts as unset", "", "es_ES.UTF-8", "C", ","},
  };
  for (const Case& c : cases) {
    if (!spanish && std::string(c.separator) != ".") continue;
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", c.lcAll}, {"LC_NUMERIC", c.lcNumeric}, {"LANG", c.lang}}) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    EXPECT_EQ(UserDecimalSeparator(), c.separator) << c.what;
    EXPECT_EQ(FormatFileSize(1536), std::string("1") + c.separator + "50  Kb") << c.what;
    EXPECT_EQ(FormatFileSize(2097152), "2 Mb") << c.what;  // whole sizes have none
  }
  if (!spanish) GTEST_SKIP() << "localedef could not build es_ES.UTF-8: " << made.err;
}

}  // namespace
}  // namespace vx
