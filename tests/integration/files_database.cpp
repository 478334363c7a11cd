// The database update hook against real libraries: a pack's "UpdateDLL.dll"
// (test fixtures in each calling form) reports and updates the database version.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/VxText.h"
#include "support/VxFilesBench.h"

using namespace vxtest;

namespace {

// A pack extraction folder holding a fixture as its database library.
struct TDatabaseBench : TFilesBench {
  // The pack folder is also set as "UpdateTempPath" below, so the library under test is looked for
  // here.
  std::string pack = dir + "pack/";
  // Passed to the fixture libraries through the environment; tests write a stored version here,
  // ending in a newline, and the version read back comes from it.
  std::string state = dir + "db.version";
  // Each call the library saw is appended here as one line, such as "VersionBD [/data/app.db]",
  // which the tests read back.
  std::string log = dir + "db.log";

  // An empty fixture name puts no library in the pack. asName lets a test spell the file
  // differently. An empty "MSDEDataBase" selects the file form, which names "appdb"; a non-empty
  // one selects the server form, which also names "ServerName".
  explicit TDatabaseBench(const std::string& fixture, const std::string& asName = "UpdateDLL.dll") {
    std::filesystem::create_directories(pack);
    if (!fixture.empty()) std::filesystem::copy_file(FixturePath(fixture), pack + asName);
    validator.SetVariable("UpdateTempPath", pack);
    validator.SetVariable("appdb", "/data/app.db");
    validator.SetVariable("MSDEDataBase", "");
    validator.SetVariable("ServerName", "SRV");
    // setenv with overwrite 1, so each new bench replaces the paths the previous bench left in the
    // process environment.
    setenv("VXFIX_DB_STATE", state.c_str(), 1);
    setenv("VXFIX_DB_LOG", log.c_str(), 1);
    // The environment is shared by the whole process, so an answer set by an earlier bench is
    // cleared before this one starts.
    unsetenv("VXFIX_DB_ANSWER");
  }
  // Cleared again on destruction so the answer never leaks into the next test.
  ~TDatabaseBench() { unsetenv("VXFIX_DB_ANSWER"); }
  // With 0 the library refuses: GetDatabaseVersion gives "" and UpdateDatabase gives -1, as the
  // tests below check.
  void Answer(int n) { setenv("VXFIX_DB_ANSWER", std::to_string(n).c_str(), 1); }
};

struct VersionCase {
  const char* name;
  // The text written to the state file before the call.
  const char* stored;  // nullptr: no database state
  int answer;
  const char* expected;
};

class FilesDatabaseVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FilesDatabaseVersion, IsTakenFromTheLibrary) {
  const VersionCase& c = GetParam();
  TDatabaseBench b("vxfix_db_file");
  if (c.stored) WriteFile(b.state, std::string(c.stored) + "\n");
  b.Answer(c.answer);
  // Whatever the answer, the file form is called with the "appdb" path in brackets and nothing
  // else.
  EXPECT_EQ(b.fm.GetDatabaseVersion(), c.expected);
  EXPECT_EQ(ReadFile(b.log), "VersionBD [/data/app.db]\n");
}

// "5.1A" is not taken as version text. The long stored value comes back cut to its first six
// characters, "05.109".
INSTANTIATE_TEST_SUITE_P(
    Table, FilesDatabaseVersion,
    ::testing::Values(
        VersionCase{"GoodVersion", "05.10", 1, "05.10"}, VersionCase{"Refusal", "05.10", 0, ""},
        VersionCase{"NoVersionText", "5.1A", 1, ""}, VersionCase{"Empty", nullptr, 1, ""},
        // Only six characters count, and the long answer overruns nothing.
        VersionCase{"LongerThanSix", "05.1099999999999999999999999999999999999999", 1, "05.109"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pack holds "updatedll.DLL", yet the lookup for "UpdateDLL.dll" still finds it.
TEST(FilesDatabase, LibraryIsFoundWithoutCase) {
  TDatabaseBench b("vxfix_db_file", "updatedll.DLL");
  WriteFile(b.state, "06.01\n");
  EXPECT_EQ(b.fm.GetDatabaseVersion(), "06.01");
}

// Covers both no library at all (empty name) and the "vxfix_plain" fixture. Every call fails, both
// with and without a target version.
TEST(FilesDatabase, MissingOrUnfitLibraryFailsBothCalls) {
  for (const char* fixture : {"", "vxfix_plain"}) {
    TDatabaseBench b(fixture);
    WriteFile(b.state, "05.10\n");
    EXPECT_EQ(b.fm.GetDatabaseVersion(), "") << fixture;
    EXPECT_EQ(b.fm.UpdateDatabase("05.11"), -1) << fixture;
    EXPECT_EQ(b.fm.UpdateDatabase(), -1) << fixture;
  }
  // A plain text file under the library's own name is also rejected.
  TDatabaseBench text("");
  WriteFile(text.pack + "UpdateDLL.dll", "not a library");
  EXPECT_EQ(text.fm.GetDatabaseVersion(), "");
  EXPECT_EQ(text.fm.UpdateDatabase(), -1);
}

struct UpdateCase {
  const char* name;
  const char* fixture;
  const char* msde;
  // std::nullopt calls UpdateDatabase with no version, which takes the one-argument form.
  std::optional<std::string> target;
  const char* call;  // the call the library saw
};

class FilesDatabaseUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(FilesDatabaseUpdate, CallsTheFormThatFitsTheDatabase) {
  const UpdateCase& c = GetParam();
  TDatabaseBench b(c.fixture);
  b.validator.SetVariable("MSDEDataBase", c.msde);
  // With no answer set, the update succeeds; Answer(0) then makes the same call give -1.
  EXPECT_EQ(b.fm.UpdateDatabase(c.target), 1);
  // The library receives text in the Windows code page, so the log is converted to UTF-8 before it
  // is compared with the expected call.
  EXPECT_EQ(vx::Cp1252ToUtf8(ReadFile(b.log)), std::string(c.call) + "\n");
  b.Answer(0);
  EXPECT_EQ(b.fm.UpdateDatabase(c.target), -1);  // the library refuses
}

// The "vxfix_db_alone" fixture is called with the "appdb" path only, even when a server database
// is named.
INSTANTIATE_TEST_SUITE_P(
    Table, FilesDatabaseUpdate,
    ::testing::Values(UpdateCase{"FileWithVersion", "vxfix_db_file", "", "05.11",
                                 "UpdateBD [/data/app.db] [05.11]"},
                      UpdateCase{"ServerWithVersion", "vxfix_db_server", "Nóminas", "05.11",
                                 "UpdateBD [Nóminas] [SRV] [05.11]"},
                      UpdateCase{"FileWithoutVersion", "vxfix_db_alone", "", std::nullopt,
                                 "UpdateBD [/data/app.db]"},
                      UpdateCase{"ServerWithoutVersion", "vxfix_db_alone", "Nóminas", std::nullopt,
                                 "UpdateBD [/data/app.db]"}),
    [](const auto& info) { return std::string(info.param.name); });

// The log keeps the raw bytes, so the accented letter arrives as one Windows code page byte, not
// as two UTF-8 bytes. The version read after the update shows that the state was changed.
TEST(FilesDatabase, ServerDatabaseIsAskedWithItsNameInTheWindowsCodePage) {
  TDatabaseBench b("vxfix_db_server");
  b.validator.SetVariable("MSDEDataBase", "Nóminas");
  WriteFile(b.state, "07.02\n");
  EXPECT_EQ(b.fm.GetDatabaseVersion(), "07.02");
  EXPECT_EQ(ReadFile(b.log), "VersionBD [N\xF3minas] [SRV]\n");
  ASSERT_EQ(b.fm.UpdateDatabase("07.03"), 1);
  EXPECT_EQ(b.fm.GetDatabaseVersion(), "07.03");
}

// No log file exists afterwards, which shows that the library was never called once "appdb" was
// missing.
TEST(FilesDatabase, MissingSettingsFailWithoutCallingTheLibrary) {
  TDatabaseBench b("vxfix_db_file");
  WriteFile(b.state, "05.10\n");
  b.validator.DeleteVariable("appdb");
  EXPECT_EQ(b.fm.GetDatabaseVersion(), "");
  EXPECT_EQ(b.fm.UpdateDatabase("05.11"), -1);
  EXPECT_FALSE(Exists(b.log));
}

}  // namespace
