// The settings file reader: environment overrides, section and key rules, missing and unreadable
// files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/VxError.h"
#include "common/VxSettings.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

constexpr const char* kEnv = "VX_TEST_SETTING";

TEST(CommonSettings, ValueComesFromEnvironmentOrFile) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no settings file
    const char* env;   // nullptr: unset
    bool useEnv;       // whether the caller names an environment variable
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"file", "[Settings]\nKey=desde fichero\n", nullptr, true, "desde fichero"},
      {"value trimmed", "[Settings]\nKey =  a b  \n", nullptr, true, "a b"},
      {"section and key without case", "[settings]\nKEY=x\n", nullptr, true, "x"},
      {"first of repeated keys", "[Settings]\nKey=1\nKey=2\n", nullptr, true, "1"},
      {"environment wins", "[Settings]\nKey=f\n", "e", true, "e"},
      {"environment kept as written", nullptr, " e ", true, " e "},
      {"empty environment ignored", "[Settings]\nKey=f\n", "", true, "f"},
      {"no environment variable named", "[Settings]\nKey=f\n", "e", false, "f"},
      {"other section", "[Otros]\nKey=x\n", nullptr, true, ""},
      {"no file", nullptr, nullptr, true, ""},
      {"cp1252 file",
       "[Settings]\nKey=Contrase\xF1"
       "a\n",
       nullptr, true, "Contraseña"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = vxtest::MakeTempDir("settings") + kSettingsFileName;
    if (c.file) vxtest::WriteFile(path, c.file);
    if (c.env)
      setenv(kEnv, c.env, 1);
    else
      unsetenv(kEnv);
    EXPECT_EQ(ReadSettingsValue(path, "Key", c.useEnv ? kEnv : nullptr), c.expected);
  }
  unsetenv(kEnv);
}

TEST(CommonSettings, UnreadableFileRaisesUnlessTheEnvironmentAnswers) {
  // A folder in place of the file exists but cannot be read: never taken for "no setting".
  const std::string path = vxtest::MakeTempDir("settings") + kSettingsFileName;
  std::filesystem::create_directory(path);
  unsetenv(kEnv);
  EXPECT_THROW(ReadSettingsValue(path, "Key", kEnv), EVxError);
  setenv(kEnv, "e", 1);
  EXPECT_EQ(ReadSettingsValue(path, "Key", kEnv), "e");
  unsetenv(kEnv);
}

}  // namespace
}  // namespace vx
