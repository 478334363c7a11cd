// The file-backed registry store: values round trip, names without case, the
// export format by hand, deletes and atomic rewrites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/VxPlatform.h"
#include "platform/VxRegistryStore.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

using vxtest::MakeTempDir;
using vxtest::ReadFile;
using vxtest::WriteFile;

// Header line plus blank line that every export starts with. Hand-built files are prefixed with
// it, and a rewrite must reproduce it exactly at the top.
const char kHeader[] = "Windows Registry Editor Version 5.00\n\n";

// Each test gets a fresh temporary folder, and VX_REGISTRY_DIR points the real platform at it, so
// every root lives in its own file there (HKLM.reg, HKCU.reg, HKUS.reg). Paths are built by plain
// concatenation of dir_ and a file name.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("registry");
    // Overwrite flag 1 replaces a folder left in the variable by an earlier test, including the
    // ones below that repoint it.
    setenv("VX_REGISTRY_DIR", dir_.c_str(), 1);
  }
  std::string Read(RegRoot root, const std::string& key, const std::string& name) {
    std::string value = "<none>";
    return p_.RegReadString(root, key, name, value) ? value : "<none>";
  }
  // HKLM.reg is the default because most tests write the HKLM root.
  std::string FileText(const char* file = "HKLM.reg") { return ReadFile(dir_ + file); }

  // The real POSIX implementation, not a test double, so these tests exercise the actual file
  // store.
  IVxPlatform& p_ = PosixPlatform();
  std::string dir_;
};

// Each value is stored under its own name, Value0 to Value8. The set covers backslashes, quotes,
// non-ASCII text, the empty string, edge blanks, CR and CRLF, text shaped like a section header,
// and a tab. All of them must survive the write and the read.
TEST_F(RegistryTest, ValuesRoundTripAndTheFileIsReadable) {
  const std::vector<std::string> values = {
      "plain",
      "C:\\Program Files\\Brevant\\",
      "say \"hi\" \\ and \\\"",
      "Configuración año ñ €",
      "",
      "  blanks kept  ",
      "line one\rline two\r\n",
      "=[HKEY_LOCAL_MACHINE\\Fake]",
      "tab\there",
  };
  for (size_t i = 0; i < values.size(); ++i) {
    std::string name = "Value" + std::to_string(i);
    ASSERT_TRUE(p_.RegWriteString(RegRoot::HKCU, "Software\\Brevant", name, values[i]));
  }
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(Read(RegRoot::HKCU, "Software\\Brevant", "Value" + std::to_string(i)), values[i])
        << "value " << i;
  // Read back from the text alone, as a fresh process would.
  RegDocument doc = ParseRegText(FileText("HKCU.reg"));
  // Sections are named by the root's long name followed by the key path.
  RegSection* s = doc.FindSection("HKEY_CURRENT_USER\\Software\\Brevant");
  ASSERT_NE(s, nullptr);
  // Nine entries for nine values: none of the tricky values was split into extra entries or
  // sections.
  EXPECT_EQ(s->entries.size(), values.size());
}

// Writing Software\Brevant also emits an empty section for the parent Software. Values appear in
// write order, and the empty name is written as @. In the value, backslash and quote are escaped:
// C:\A "q" becomes "C:\\A \"q\"".
TEST_F(RegistryTest, WritesTheExportFormat) {
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "Software\\Brevant", "Path", "C:\\A \"q\""));
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "Software\\Brevant", "", "default"));
  EXPECT_EQ(FileText(), std::string(kHeader) +
                            "[HKEY_LOCAL_MACHINE\\Software]\n\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Brevant]\n"
                            "\"Path\"=\"C:\\\\A \\\"q\\\"\"\n"
                            "@=\"default\"\n\n");
  // The empty name reads back the @ entry.
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Brevant", ""), "default");
  // Each root has its own file.
  EXPECT_EQ(Read(RegRoot::HKCU, "Software\\Brevant", "Path"), "<none>");
}

// Key segments and value names compare without case. A later write in other case updates the same
// entry but leaves the first spelling in the file.
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "Software\\Brevant", "InstallDir", "a"));
  // Same key and name in upper case, so this replaces "a" with "b" in the existing entry.
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "SOFTWARE\\BREVANT", "INSTALLDIR", "b"));
  // Only the new segment Nómina takes this call's spelling; Software and Brevant keep their first
  // spelling.
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "software\\brevant\\Nómina", "x", "c"));
  EXPECT_EQ(Read(RegRoot::HKLM, "software\\BREVANT", "installdir"), "b");
  EXPECT_TRUE(p_.RegKeyExists(RegRoot::HKLM, "SOFTWARE\\Brevant\\nómina"));
  std::string text = FileText();
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Brevant\\Nómina]"), std::string::npos);
  // No later upper-case spelling may reach the file.
  EXPECT_EQ(text.find("BREVANT"), std::string::npos);
  EXPECT_EQ(text.find("INSTALLDIR"), std::string::npos);
  EXPECT_NE(text.find("\"InstallDir\"=\"b\""), std::string::npos);
  // Names may hold quotes, backslashes, "=" and accents.
  const std::string odd = "Año \"x\"=\\y\\";
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "Software\\Brevant", odd, "odd"));
  // Only the case of x and y differs from the stored name, so the match ignores case even inside a
  // name with quotes, "=" and backslashes.
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Brevant", "Año \"X\"=\\Y\\"), "odd");
}

// Leading, trailing and doubled backslashes are dropped, so "\Software\\Brevant\" is the same key
// as Software\Brevant.
TEST_F(RegistryTest, KeyPathsToleratesStraySeparators) {
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "\\Software\\\\Brevant\\", "v", "1"));
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Brevant", "v"), "1");
  // A parent key exists once a subkey below it was written.
  EXPECT_TRUE(p_.RegKeyExists(RegRoot::HKLM, "Software"));
  // The empty path names the root itself.
  EXPECT_TRUE(p_.RegKeyExists(RegRoot::HKLM, ""));
}

// Nothing has been written yet, so there is no HKLM.reg. Reads, existence checks and deletes must
// all report failure.
TEST_F(RegistryTest, MissingFileKeyOrValueIsNotFound) {
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Brevant", "v"), "<none>");
  EXPECT_FALSE(p_.RegKeyExists(RegRoot::HKLM, "Software\\Brevant"));
  EXPECT_FALSE(p_.RegDeleteValue(RegRoot::HKLM, "Software\\Brevant", "v"));
  EXPECT_FALSE(p_.RegDeleteKey(RegRoot::HKLM, "Software\\Brevant"));
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "Software\\Brevant", "v", "1"));
  // Once the file exists: another name, another key, and the default value that was never set are
  // all still not found.
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Brevant", "w"), "<none>");
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Other", "v"), "<none>");
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Brevant", ""), "<none>");
}

// Software\BrevantX shares the text prefix of Software\Brevant. Deleting Brevant must match whole
// segments and leave BrevantX alone.
TEST_F(RegistryTest, DeletesValuesAndKeysWithTheirSubkeys) {
  const char* keys[] = {"Software\\Brevant", "Software\\Brevant\\Nomina",
                        "Software\\Brevant\\Nomina\\Deep", "Software\\BrevantX", "Software\\Other"};
  for (const char* k : keys) ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, k, "v", k));
  // Other gets a second value, so the delete below leaves the key holding w.
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "Software\\Other", "w", "2"));

  // The key and the value name are both given in different case from how they were written.
  EXPECT_TRUE(p_.RegDeleteValue(RegRoot::HKLM, "SOFTWARE\\other", "V"));
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Other", "v"), "<none>");
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\Other", "w"), "2");

  // The delete also takes the subkeys Nomina and Nomina\Deep.
  EXPECT_TRUE(p_.RegDeleteKey(RegRoot::HKLM, "software\\brevant"));
  EXPECT_FALSE(p_.RegKeyExists(RegRoot::HKLM, "Software\\Brevant"));
  EXPECT_FALSE(p_.RegKeyExists(RegRoot::HKLM, "Software\\Brevant\\Nomina\\Deep"));
  // The expected value is the key path, because the loop above stored each key's path as its
  // value.
  EXPECT_EQ(Read(RegRoot::HKLM, "Software\\BrevantX", "v"), "Software\\BrevantX");
  EXPECT_TRUE(p_.RegKeyExists(RegRoot::HKLM, "Software\\Other"));
  EXPECT_FALSE(p_.RegDeleteKey(RegRoot::HKLM, ""));  // never a whole root
}

struct HandFile {
  const char* what;
  std::string text;
  const char* key;
  const char* name;
  const char* expected;
};

TEST_F(RegistryTest, ReadsFilesEditedByHand) {
  // Builds a UTF-16LE file by prefixing the little-endian byte order mark and following each byte
  // with a zero byte. This widening is exact only because every byte is below 0x100. The single
  // byte F1 becomes code unit 00F1, which must read back as "ñ".
  const std::string utf16 = [] {
    std::string out = "\xFF\xFE";
    for (unsigned char c : std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\S]\r\n\"N\"=\"\xF1\"\r\n")) {
      out += static_cast<char>(c);
      out += '\0';
    }
    return out;
  }();
  // The dword cases read as decimal text over the full unsigned 32-bit range, and non-hex digits
  // fail. Among the format cases: the last duplicate name wins regardless of case, and a repeated
  // section merges into the first. A hex(2) value continued with a trailing backslash reads as
  // text, but plain hex does not. An escaped backslash before the closing quote must not swallow
  // the quote. A header is optional.
  const std::vector<HandFile> cases = {
      {"dword as decimal", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\S]\n\"N\"=dword:0000000a\n",
       "S", "N", "10"},
      {"largest dword", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\S]\n\"N\"=dword:ffffffff\n",
       "S", "N", "4294967295"},
      {"bad dword", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\S]\n\"N\"=dword:zz\n", "S", "N",
       "<none>"},
      {"CRLF, BOM, blanks around =",
       "\xEF\xBB\xBF" + std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                    "[HKEY_LOCAL_MACHINE\\S]\r\n\"N\" = \"v\"\r\n"),
       "S", "N", "v"},
      {"comments are skipped",
       std::string(kHeader) + "; note\n[HKEY_LOCAL_MACHINE\\S]\n; \"N\"=\"x\"\n\"N\"=\"v\"\n", "S",
       "N", "v"},
      {"later line wins",
       std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\S]\n\"N\"=\"a\"\n\"n\"=\"b\"\n", "S", "N", "b"},
      {"repeated key block",
       std::string(kHeader) +
           "[HKEY_LOCAL_MACHINE\\S]\n\"A\"=\"1\"\n[HKEY_LOCAL_MACHINE\\s]\n\"N\"=\"2\"\n",
       "S", "N", "2"},
      {"expandable text over lines",
       std::string(kHeader) +
           "[HKEY_LOCAL_MACHINE\\S]\n\"N\"=hex(2):25,00,41,00,\\\n  25,00,00,00\n",
       "S", "N", "%A%"},
      {"binary is not text", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\S]\n\"N\"=hex:01,02\n",
       "S", "N", "<none>"},
      {"value ending in a backslash",
       std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\S]\n\"N\"=\"C:\\\\\"\n\"M\"=\"x\"\n", "S", "N",
       "C:\\"},
      {"no header", "[HKEY_LOCAL_MACHINE\\S]\n@=\"d\"\n", "S", "", "d"},
      {"UTF-16 export", utf16, "S", "N", "ñ"},
      {"unterminated name", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\S]\n\"N=\"v\"\n", "S", "N",
       "<none>"},
  };
  // The file is replaced before each read and nothing is written back, so only parsing is tested.
  // EXPECT keeps going so that every failing case is reported.
  for (const HandFile& c : cases) {
    WriteFile(dir_ + "HKLM.reg", c.text);
    EXPECT_EQ(Read(RegRoot::HKLM, c.key, c.name), c.expected) << c.what;
  }
}

// A rewrite must carry over comments and entries it does not read as text (hex, hex(7), dword)
// unchanged.
TEST_F(RegistryTest, RewriteKeepsWhatItDoesNotUnderstand) {
  WriteFile(dir_ + "HKLM.reg", std::string(kHeader) +
                                   "[HKEY_LOCAL_MACHINE\\S]\n; keep me\n\"Bin\"=hex:01,02\n"
                                   "\"Multi\"=hex(7):41,00,00,00,00,00\n\"Num\"=dword:00000001\n");
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "S", "New", "x"));
  std::string text = FileText();
  for (const char* kept : {"; keep me", "\"Bin\"=hex:01,02", "\"Multi\"=hex(7):41,00,00,00,00,00",
                           "\"Num\"=dword:00000001", "\"New\"=\"x\""})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

// After five rewrites only the data file and its lock file remain. No temporary file is left
// behind, and the lock file persists.
TEST_F(RegistryTest, WriteLeavesNoTemporaryFile) {
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "S", "v" + std::to_string(i), "x"));
  std::vector<std::string> names = p_.ListFolder(dir_);
  EXPECT_EQ(names, (std::vector<std::string>{"HKLM.reg", "HKLM.reg.lock"}));
}

// Two folder levels below the temporary folder do not exist yet; the write must create them.
TEST_F(RegistryTest, CreatesTheRegistryFolder) {
  std::string deep = dir_ + "a/b/";
  setenv("VX_REGISTRY_DIR", deep.c_str(), 1);
  ASSERT_TRUE(p_.RegWriteString(RegRoot::HKUS, "S", "v", "1"));
  EXPECT_TRUE(vxtest::Exists(deep + "HKUS.reg"));
}

// A regular file sits where a folder is needed, so the folder cannot be created and the write must
// return false.
TEST_F(RegistryTest, AFolderThatCannotBeCreatedFailsTheWrite) {
  WriteFile(dir_ + "file", "x");
  std::string below = dir_ + "file/registry";
  setenv("VX_REGISTRY_DIR", below.c_str(), 1);
  EXPECT_FALSE(p_.RegWriteString(RegRoot::HKLM, "S", "v", "1"));
}

// With no override, HKCU lives under the user's home data folder, and the machine roots HKLM and
// HKCR live under /var/lib.
TEST(RegistryLocation, DefaultsSplitUserAndMachine) {
  std::string saved = getenv("VX_REGISTRY_DIR") ? getenv("VX_REGISTRY_DIR") : "";
  unsetenv("VX_REGISTRY_DIR");
  // Relies on VX_HOME_DIR being set in the test environment.
  std::string home = getenv("VX_HOME_DIR");
  EXPECT_EQ(RegistryFilePath(RegRoot::HKCU), home + "/.local/share/brevant/registry/HKCU.reg");
  EXPECT_EQ(RegistryFilePath(RegRoot::HKLM), "/var/lib/brevant/registry/HKLM.reg");
  EXPECT_EQ(RegistryFilePath(RegRoot::HKCR), "/var/lib/brevant/registry/HKCR.reg");
  setenv("VX_REGISTRY_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace vx
