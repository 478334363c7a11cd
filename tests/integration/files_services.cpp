// Small file services: the version file with its undo line, and the existence test.
#include <gtest/gtest.h>

#include "platform/VxFaultPlatform.h"
#include "support/VxChecks.h"
#include "support/VxFilesBench.h"

using namespace vxtest;

namespace {

// One row of the version-file table: the file before the call, the second line passed, the file
// after, and the journal text.
struct VersionFileCase {
  const char* name;
  const char* before;  // nullptr: no file
  // std::nullopt passes no second line, and the new file then holds only the version line.
  std::optional<std::string> second;
  const char* after;
  const char* journaled;  // the MODVER argument without the path
};

class FilesVersionFile : public ::testing::TestWithParam<VersionFileCase> {};

// The journal gets exactly one MODVER line with the old first and second lines quoted, then the
// quoted path.
TEST_P(FilesVersionFile, WritesTheLinesAndJournalsTheOldOnes) {
  const VersionFileCase& c = GetParam();
  TFilesBench b;
  const std::string path = b.dir + "app/App.ver";
  if (c.before) WriteFile(path, c.before);
  // WriteVersionFile answers 1 on success and writes each line ending in CRLF.
  EXPECT_EQ(b.fm.WriteVersionFile(path, "05.11", &b.journal, c.second), 1);
  EXPECT_EQ(ReadFile(path), c.after);
  EXPECT_EQ(b.Lines(),
            std::vector<std::string>{"MODVER " + std::string(c.journaled) + " \"" + path + "\""});
}

// TwoLinesTrimmed: blanks around the old lines are trimmed in the journal and the third old line
// is dropped from the file; EmptyFile: both old values journal as empty quoted strings.
INSTANTIATE_TEST_SUITE_P(
    Table, FilesVersionFile,
    ::testing::Values(VersionFileCase{"OneLine", "05.10\r\n", "01/02/2024",
                                      "05.11\r\n01/02/2024\r\n", " \"05.10\" \"\""},
                      VersionFileCase{"TwoLinesTrimmed", " 05.10 \n 15/01/2024 \nrest\n",
                                      std::nullopt, "05.11\r\n", " \"05.10\" \"15/01/2024\""},
                      VersionFileCase{"EmptyFile", "", std::nullopt, "05.11\r\n", " \"\" \"\""}),
    [](const auto& info) { return std::string(info.param.name); });

// With a journal, a missing version file throws before anything is created or journaled; with
// nullptr as the journal, the same call creates the file.
TEST(FilesServices, VersionFileWithJournalMustExist) {
  TFilesBench b;
  EXPECT_THROW(b.fm.WriteVersionFile(b.dir + "none.ver", "05.11", &b.journal), std::exception);
  EXPECT_FALSE(Exists(b.dir + "none.ver"));
  EXPECT_EQ(b.journal.Count(), 0);
  EXPECT_EQ(b.fm.WriteVersionFile(b.dir + "none.ver", "05.11", nullptr), 1);
  EXPECT_EQ(ReadFile(b.dir + "none.ver"), "05.11\r\n");
}

TEST(FilesServices, AVersionFileThatCannotBeWrittenIsAFailureTheJournalUndoes) {
  TFilesBench b;
  const std::string path = b.dir + "App.ver";
  WriteFile(path, "05.10\r\n");
  // While scope lives, file operations go through the fault platform, and DiskFullAt(1) makes the
  // first write report a full disk.
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  fault.DiskFullAt(1);
  EXPECT_THROW(b.fm.WriteVersionFile(path, "05.11", &b.journal, "a long second line"),
               std::exception);
  // The old lines are journaled before the file changed.
  EXPECT_EQ(b.Lines(), std::vector<std::string>{"MODVER  \"05.10\" \"\" \"" + path + "\""});
}

TEST(FilesServices, FileExistTellsMissingFromPresent) {
  TFilesBench b;
  WriteFile(b.dir + "here", "x");
  EXPECT_TRUE(b.fm.FileExist(b.dir + "here"));
  EXPECT_FALSE(b.fm.FileExist(b.dir + "gone"));
  // A file master with no validator attached throws from FileExist with this message instead of
  // answering.
  vx::TVxFileMaster bare;
  EXPECT_EQ(ErrorOf([&] { bare.FileExist(b.dir + "here"); }),
            "FileExist: ValidatorMaster no definido");
}

}  // namespace
