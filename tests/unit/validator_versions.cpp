// Version rules: application versions (validity, normal form, comparisons by
// key), file versions, pack file names, and versions read from names and files.
#include <gtest/gtest.h>

#include "common/VxError.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

TEST(ValidatorVersions, VersionValida) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"5.10", true}, {"05.10", true}, {"0.0", true},    {"123.4", true}, {"5.100", true},
      {"5", false},   {"", false},     {"1.2.3", false}, {".5", false},   {"5.", false},
      {"a.1", false}, {"5.x", false},  {"5,10", false},  {"5.-1", false}, {"-1.5", false},
  };
  for (const auto& [text, ok] : cases)
    EXPECT_EQ(TVxValidatorMaster::VersionValida(text), ok) << text;
}

TEST(ValidatorVersions, FormatVersion) {
  struct Case {
    std::string text;
    bool tenths;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"5.1", false, "05.01"},    {"5.1", true, "05.10"},  {"5.10", false, "05.10"},
      {"5.10", true, "05.10"},    {"5.01", true, "05.01"}, {"5.9", true, "05.90"},
      {"123.4", false, "123.04"}, {"0.0", false, "00.00"}, {"12.345", false, "12.345"},
      {"05.10", false, "05.10"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TVxValidatorMaster::FormatVersion(c.text, c.tenths), c.result) << c.text;

  for (const std::string bad : {"5.x", "", "1.2.3"}) {
    try {
      TVxValidatorMaster::FormatVersion(bad);
      ADD_FAILURE() << bad;
    } catch (const EVxError& e) {
      EXPECT_EQ(std::string(e.what()), "FormatVersion: La versión \"" + bad + " \" no es válida.");
    }
  }
}

TEST(ValidatorVersions, PonerCeros) {
  struct Case {
    std::variant<int64_t, std::string> value;
    int width;
    std::string result;
  };
  const std::vector<Case> cases = {
      {std::string("7"), 3, "007"},     {int64_t(1234), 2, "1234"}, {int64_t(5), 2, "05"},
      {int64_t(-5), 3, "0-5"},          {std::string(""), 2, "00"}, {int64_t(7), 0, "7"},
      {std::string("abc"), 5, "00abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(TVxValidatorMaster::PonerCeros(c.value, c.width), c.result);
}

TEST(ValidatorVersions, ApplicationVersionComparisons) {
  struct Case {
    std::string a, b;
    bool igual, mayor, menor, menorIgual;
  };
  const std::vector<Case> cases = {
      {"5.1", "05.01", true, false, false, true},
      {"5.10", "5.9", false, true, false, false},  // keys 510 and 509
      {"5.9", "5.10", false, false, true, true},
      {"12.03", "9.99", false, true, false, false},
      {"5.1", "5.10", false, false, true, true},
      {"5.100", "6.1", false, true, false, false},  // key 5100 is above 601
      {"abc", "5.1", false, false, false, false},
      {"5.1", "abc", false, false, false, false},
      {"", "", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TVxValidatorMaster::VersionIgual(c.a, c.b), c.igual) << c.a << " " << c.b;
    EXPECT_EQ(TVxValidatorMaster::VersionMayor(c.a, c.b), c.mayor) << c.a << " " << c.b;
    EXPECT_EQ(TVxValidatorMaster::VersionMenor(c.a, c.b), c.menor) << c.a << " " << c.b;
    EXPECT_EQ(TVxValidatorMaster::VersionMenorIgual(c.a, c.b), c.menorIgual) << c.a << " " << c.b;
  }
}

TEST(ValidatorVersions, CompareFileVersions) {
  struct Case {
    std::string a, b;
    int result;
  };
  const std::vector<Case> cases = {
      {"6.0.6470.0", "6.0.6470", 0},
      {"6.1", "6.0.9999.9", 1},
      {"6.0", "6.0.0.1", 2},
      {"10.0", "9.9", 1},
      {" 6.0 ", "6", 0},
      {"1", "1.0.0.0", 0},
      {"6.x", "6.0", -1},
      {"6.0", "6.x", -1},
      {"1.2.", "1.2", -1},
      {"", "1", -1},
      {"2. 1. 0. 15", "2.1.0.15", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TVxValidatorMaster::CompareFileVersions(c.a, c.b), c.result) << c.a << " " << c.b;
}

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

TEST(ValidatorVersions, GetVersionFromFileName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/packs/AB0510.zip", "05.10"},
      {"Nomina_1203.exe", "12.03"},
      {"/a/b/0510", "05.10"},
      {" XY0901.ZIP ", "09.01"},
      {"abc.zip", ""},
      {"AB05x0.zip", ""},
      {"C0510.tar.gz", ""},
      {"", ""},
  };
  for (const auto& [path, version] : cases)
    EXPECT_EQ(TVxValidatorMaster::GetVersionFromFileName(path), version) << path;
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
