// INI reader: sections and keys without case, repeated keys, lines without
// "=", comments, line ends, encodings and unreadable files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/VxError.h"
#include "common/VxIniFile.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

// A pack information file as the company's tools write it.
const char* const kInfo =
    "orphan=before any section\n"
    "[Info]\n"
    "; written by the pack builder\n"
    "# another comment\n"
    "Version = 05.11 \n"
    "Nombre=Nóminas\n"
    "version=99.99\n"
    "Vacia=\n"
    "Ruta = <ServerDir>bin=x\n"
    "\n"
    "  [ Script ]  \n"
    "COPY = \"a.exe\" \"<ServerDir>\"\n"
    "  REBOOT  \n"
    "COPY = \"b.dll\" \"<ClientDir>\"\n"
    "[info]\n"
    "Extra=ignored\n";

class CommonIniFile : public ::testing::Test {
 protected:
  TVxIniFile ini = TVxIniFile::FromText(kInfo);
};

TEST_F(CommonIniFile, ReadsKeysWithoutCaseAndTrimmed) {
  struct Case {
    std::string section, key, expected;
  };
  const std::vector<Case> cases = {
      {"Info", "Version", "05.11"},  // first of a repeated key
      {"INFO", "VERSION", "05.11"},
      {" info ", " version ", "05.11"},
      {"Info", "Nombre", "Nóminas"},
      {"Info", "Vacia", ""},                 // present and empty: no default
      {"Info", "Ruta", "<ServerDir>bin=x"},  // only the first "=" splits
      {"Info", "Missing", "def"},
      {"Nope", "Version", "def"},
      {"Info", "Extra", "def"},   // only the first [Info] is read
      {"Info", "orphan", "def"},  // lines before any section are ignored
      {"Script", "COPY", "\"a.exe\" \"<ServerDir>\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "def"), c.expected) << c.section << "/" << c.key;
}

TEST_F(CommonIniFile, ExistenceChecks) {
  EXPECT_TRUE(ini.SectionExists("script"));
  EXPECT_FALSE(ini.SectionExists("Scrip"));
  EXPECT_TRUE(ini.ValueExists("Info", "vacia"));
  EXPECT_FALSE(ini.ValueExists("Info", "Nombre=Nóminas"));
  EXPECT_FALSE(ini.ValueExists("Script", "REBOOT"));  // a line without "=" is no key
  EXPECT_FALSE(ini.ValueExists("Nope", "Version"));
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Info", "Script"}));
}

TEST_F(CommonIniFile, SectionLinesKeepOrderRepeatsAndBareWords) {
  EXPECT_EQ(ini.ReadSectionLines("SCRIPT"),
            (std::vector<std::string>{"COPY = \"a.exe\" \"<ServerDir>\"", "REBOOT",
                                      "COPY = \"b.dll\" \"<ClientDir>\""}));
  EXPECT_EQ(ini.ReadSectionLines("Info"),
            (std::vector<std::string>{"Version = 05.11", "Nombre=Nóminas", "version=99.99",
                                      "Vacia=", "Ruta = <ServerDir>bin=x"}));
  EXPECT_TRUE(ini.ReadSectionLines("Nope").empty());
}

TEST(CommonIniFileText, SectionHeadersAndEmptySections) {
  TVxIniFile ini = TVxIniFile::FromText("[A]\n[B]\nk=1\n[C\nx=2\n[]\ny=3\n");
  EXPECT_TRUE(ini.SectionExists("A"));
  EXPECT_TRUE(ini.ReadSectionLines("A").empty());
  // "[C" has no closing bracket: it is a line of section B, not a header.
  EXPECT_EQ(ini.ReadSectionLines("B"), (std::vector<std::string>{"k=1", "[C", "x=2"}));
  EXPECT_EQ(ini.ReadString("", "y", "d"), "3");
  EXPECT_TRUE(TVxIniFile().SectionNames().empty());
}

TEST(CommonIniFileFiles, CrLfAnd1252FilesReadBackAsUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"crlf-utf8.ini", "[Info]\r\nNombre=Nóminas €\r\nVersion=05.11\r\n"},
      {"bom-utf8.ini", "\xEF\xBB\xBF[Info]\nNombre=Nóminas €\nVersion=05.11"},
      {"cp1252.ini", "[Info]\r\nNombre=N\xF3minas \x80\r\nVersion=05.11\r\n"},
  };
  std::string dir = vxtest::MakeTempDir("ini");
  for (const Case& c : cases) {
    vxtest::WriteFile(dir + c.name, c.bytes);
    TVxIniFile ini = TVxIniFile::FromFile(dir + c.name);
    EXPECT_EQ(ini.ReadString("info", "nombre", ""), "Nóminas €") << c.name;
    EXPECT_EQ(ini.ReadString("info", "version", ""), "05.11") << c.name;
  }
}

TEST(CommonIniFileFiles, UnreadableFileGivesClearMessage) {
  std::string dir = vxtest::MakeTempDir("ini");
  for (const std::string& path : {dir + "missing.ini", dir}) {
    try {
      TVxIniFile::FromFile(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const EVxError& e) {
      EXPECT_EQ(std::string(e.what()), "No se puede leer el archivo " + path + ".");
    }
  }
}

// Files larger than any real one (or with a line that long) are refused before
// they are read whole, with a message that names the file and the limit.
TEST(CommonIniFileFiles, RefusesFilesAndLinesOverTheirLimits) {
  const std::string dir = vxtest::MakeTempDir("ini");
  const TVxIniLimits info{16 << 20, 64 << 10};
  const std::string head = "[Info]\r\nVersion=05.11\r\n[Script]\r\n";
  const std::string pad = "; relleno\r\n";
  auto padded = [&](size_t size) {  // a valid file of exactly size bytes
    std::string text = head;
    while (text.size() + pad.size() <= size) text += pad;
    return text + std::string(size - text.size(), ' ');
  };
  struct Case {
    const char* name;
    std::string bytes;
    TVxIniLimits limits;
    std::string error;  // "" when the file is read; "%" stands for its path
  };
  const std::vector<Case> cases = {
      {"config-at-limit.ini", padded(1 << 20), {}, ""},
      {"config-over.ini",
       padded((1 << 20) + 1),
       {},
       "El archivo % es demasiado grande (1048577 bytes); no puede ocupar más de 1 MiB."},
      {"info-at-limit.ini", padded(16 << 20), info, ""},
      {"info-over.ini", padded((16 << 20) + 1), info,
       "El archivo % es demasiado grande (16777217 bytes); no puede ocupar más de 16 MiB."},
      // A line of 64 KiB without its CR LF is allowed; one byte more is not.
      {"line-at-limit.ini", head + "Copy=" + std::string((64 << 10) - 5, 'a') + "\r\n", info, ""},
      {"line-over.ini", head + "Copy=" + std::string((64 << 10) - 4, 'a') + "\r\nModVer=\r\n", info,
       "La línea 4 del archivo % es demasiado larga (65537 bytes); una línea no puede ocupar más "
       "de 64 KiB."},
      {"long-line-no-limit.ini", head + std::string(100 << 10, 'b'), {}, ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir + c.name;
    vxtest::WriteFile(path, c.bytes);
    std::string error;
    try {
      const TVxIniFile ini = TVxIniFile::FromFile(path, c.limits);
      EXPECT_EQ(ini.ReadString("Info", "Version", ""), "05.11") << c.name;
    } catch (const EVxError& e) {
      error = e.what();
    }
    std::string expected = c.error;
    if (const size_t at = expected.find('%'); at != std::string::npos)
      expected.replace(at, 1, path);
    EXPECT_EQ(error, expected) << c.name;
  }
  // A file whose size is not known beforehand is refused once it passes the limit.
  try {
    TVxIniFile::FromFile("/dev/zero");
    ADD_FAILURE() << "/dev/zero was read";
  } catch (const EVxError& e) {
    EXPECT_EQ(std::string(e.what()),
              "El archivo /dev/zero es demasiado grande; no puede ocupar más de 1 MiB.");
  }
}

TEST(CommonIniFileText, TakenSectionLinesAreTheReadOnesMovedOut) {
  TVxIniFile ini = TVxIniFile::FromText("[Script]\nCOPY=a b\n  REBOOT \n[script]\nlater\n");
  const std::vector<std::string> read = ini.ReadSectionLines("SCRIPT");
  EXPECT_EQ(read, (std::vector<std::string>{"COPY=a b", "REBOOT"}));
  EXPECT_EQ(ini.TakeSectionLines("script"), read);
  EXPECT_TRUE(ini.ReadSectionLines("Script").empty());
  EXPECT_TRUE(ini.SectionExists("Script"));
  EXPECT_TRUE(ini.TakeSectionLines("Missing").empty());
}

}  // namespace
}  // namespace vx
