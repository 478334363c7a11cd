// Versions read from files and pack file names: the version our binaries carry,
// pack names of the configured program, version files. The version rules
// themselves are tested in common_versions.cpp.
#include <gtest/gtest.h>

#include "common/VxError.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

TEST(ValidatorVersions, GetFileVersionOfOurOwnBinary) {
  // Our binaries carry their version in an ELF note.
  EXPECT_EQ(TVxValidatorMaster::GetFileVersion(Platform().ExecutablePath()), VX_FILE_VERSION);
  EXPECT_EQ(TVxValidatorMaster::GetFileVersion(vxtest::SandboxRoot() + "none.dll"), "");
}

class ValidatorPackNames : public ::testing::Test {
 protected:
  TVxValidatorMaster v;
};

TEST_F(ValidatorPackNames, GetPackFileNameAndGetPackVersion) {
  EXPECT_THROW(v.GetPackFileName("5.1"), EVxError);  // no program code yet
  EXPECT_EQ(v.GetPackVersion("AB0510.zip"), "");
  v.SetVariable("appcode", "AB");
  const std::vector<std::pair<std::string, std::string>> names = {
      {"5.1", "AB0501.zip"}, {"5.10", "AB0510.zip"}, {"12.3", "AB1203.zip"}, {"x", ""}, {"5", ""},
  };
  for (const auto& [version, name] : names) EXPECT_EQ(v.GetPackFileName(version), name) << version;

  const std::vector<std::pair<std::string, std::string>> versions = {
      {"ab0510.zip", "05.10"}, {" AB1203.ZIP ", "12.03"}, {"AB0000.zip", "00.00"},
      {"AB510.zip", ""},       {"XX0510.zip", ""},        {"AB05x0.zip", ""},
      {"AB0510.zi", ""},       {"AB0510.rar", ""},        {"AB05100.zip", ""},
  };
  for (const auto& [name, version] : versions) EXPECT_EQ(v.GetPackVersion(name), version) << name;
}

TEST(ValidatorVersions, ReadVersionFromFile) {
  const std::string dir = vxtest::MakeTempDir("ver");
  struct Case {
    std::string content, version;
  };
  const std::vector<Case> cases = {
      {"5.1\r\nsegunda línea\r\n", "05.10"},  // the minor part is read as tenths
      {"05.12\n", "05.12"},
      {"5.01", "05.01"},
      {"\xEF\xBB\xBF"
       "6.2\n",
       "06.20"},  // UTF-8 with BOM
      {"versión 5\n", ""},
      {"\n5.10\n", ""},
      {"", ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string path = dir + "ver" + std::to_string(i++) + ".txt";
    vxtest::WriteFile(path, c.content);
    EXPECT_EQ(TVxValidatorMaster::ReadVersionFromFile(path), c.version) << c.content;
  }
  EXPECT_EQ(TVxValidatorMaster::ReadVersionFromFile(dir + "missing.txt"), "");
  EXPECT_EQ(TVxValidatorMaster::ReadVersionFromFile(dir), "");  // a folder
}

}  // namespace
}  // namespace vx
