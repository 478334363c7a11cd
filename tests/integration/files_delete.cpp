// Deletion of folder trees with and without backup, counting of files, and
// the rule that a deletion never leaves the folder it was given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "files/uVxFileTexts.h"
#include "platform/VxFaultPlatform.h"
#include "support/VxChecks.h"
#include "support/VxFilesBench.h"

using namespace vxtest;

namespace {

// root/ a.txt(3) b.bak(5) s1/ c.bak(7) d.txt(11) s1/s2/ e.bak(13) s3/ f.bak(17)
std::string MakeTree(const std::string& root) {
  // Each file has a different length, so a byte total in the count table shows which files were
  // counted. The root is returned so callers can build the tree and keep its path in one step.
  WriteFile(root + "a.txt", "aaa");
  WriteFile(root + "b.bak", "bbbbb");
  WriteFile(root + "s1/c.bak", "ccccccc");
  WriteFile(root + "s1/d.txt", "ddddddddddd");
  WriteFile(root + "s1/s2/e.bak", "eeeeeeeeeeeee");
  WriteFile(root + "s3/f.bak", "fffffffffffffffff");
  return root;
}

struct CountCase {
  const char* name;
  const char* mask;
  // mirror makes CountFiles also walk the "mirror/" folder.
  bool recursive, countBytes, countFolders, mirror;
  int64_t expected;
  bool links = false;  // s1/folder.lnk -> s3, s1/file.lnk -> a.txt, dead.lnk -> nowhere
};

class FilesCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(FilesCount, CountsWhatTheMaskMatches) {
  const CountCase& c = GetParam();
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  // The mirror holds a.txt (2 bytes) and s1/c.bak (4 bytes).
  WriteFile(b.dir + "mirror/a.txt", "AA");
  WriteFile(b.dir + "mirror/s1/c.bak", "CCCC");
  if (c.links) {
    ASSERT_EQ(::symlink((root + "s3").c_str(), (root + "s1/folder.lnk").c_str()), 0);
    ASSERT_EQ(::symlink((root + "a.txt").c_str(), (root + "s1/file.lnk").c_str()), 0);
    ASSERT_EQ(::symlink((root + "nowhere").c_str(), (root + "dead.lnk").c_str()), 0);
  }
  // An empty mirror string means no mirror is walked.
  EXPECT_EQ(b.fm.CountFiles(root + c.mask, c.recursive, c.mirror ? b.dir + "mirror/" : "",
                            c.countBytes, c.countFolders),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilesCount,
    ::testing::Values(CountCase{"TopFiles", "*", false, false, false, false, 2},
                      CountCase{"TopEntriesWithFolders", "*", false, false, true, false, 5},
                      CountCase{"AllFiles", "*", true, false, false, false, 6},
                      CountCase{"AllFilesAndFolders", "*", true, false, true, false, 10},
                      CountCase{"MaskIgnoresCase", "*.BAK", true, false, false, false, 4},
                      CountCase{"QuestionMark", "?.txt", true, false, false, false, 2},
                      CountCase{"Bytes", "*.bak", true, true, false, false, 5 + 7 + 13 + 17},
                      CountCase{"BytesWithMirror", "*", true, true, false, true,
                                3 + 5 + 7 + 11 + 13 + 17 + 2 + 4},
                      // A link to a folder is an entry, never walked; a link to a
                      // file counts as the file, one to nowhere as an empty file.
                      CountCase{"LinksWithFolders", "*", true, false, true, false, 10 + 3, true},
                      CountCase{"LinksAsFiles", "*", true, false, false, false, 6 + 2, true},
                      CountCase{"LinkBytes", "*", true, true, false, false,
                                3 + 5 + 7 + 11 + 13 + 17 + 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// There is one journal line per file, six in all, and none for folders. Each line copies a backup
// from the undo folder back to the file's old place. Replaying the journal rebuilds the files,
// nested ones included.
TEST(FilesDelete, WithJournalEveryFileIsSavedAndJournaledAndFoldersGo) {
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  ASSERT_TRUE(b.fm.DeleteDirectory(root + "*", true, true, &b.journal, true));
  EXPECT_FALSE(Exists(root));
  ASSERT_EQ(b.journal.Count(), 6);
  for (int i = 0; i < b.journal.Count(); ++i) {
    EXPECT_EQ(b.journal.GetCommand(i), "COPY");
    const std::vector<std::string> paths = QuotedPaths(b.journal.GetParams(i));
    ASSERT_EQ(paths.size(), 2u);
    // rfind with position 0 is a starts-with test: the first path lies in the undo folder, the
    // second in the deleted tree.
    EXPECT_EQ(paths[0].rfind(b.undo, 0), 0u) << paths[0];
    EXPECT_EQ(paths[1].rfind(root, 0), 0u) << paths[1];
    EXPECT_TRUE(Exists(paths[0]));
  }
  EXPECT_EQ(b.comm.statuses.back(), "Eliminados.");
  EXPECT_EQ(b.comm.progress.back(), 100);
  ReplayJournal(b.journal);
  EXPECT_EQ(ReadFile(root + "s1/s2/e.bak"), "eeeeeeeeeeeee");
  EXPECT_EQ(ReadFile(root + "a.txt"), "aaa");
}

TEST(FilesDelete, WithoutJournalNothingIsSaved) {
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  ASSERT_TRUE(b.fm.DeleteDirectory(root + "*", true, true, nullptr, true));
  EXPECT_FALSE(Exists(root));
  EXPECT_FALSE(Exists(b.undo));
  EXPECT_EQ(b.comm.progress.back(), 100);
}

// With the third argument false the folder itself stays: the call returns false, and the folder is
// left empty rather than removed.
TEST(FilesDelete, KeepingTheFolderEmptiesIt) {
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  EXPECT_FALSE(b.fm.DeleteDirectory(root + "*", true, false, nullptr, true));
  EXPECT_TRUE(std::filesystem::is_directory(root));
  EXPECT_TRUE(std::filesystem::is_empty(root));
}

// The mask removes .bak files at every level, and also s1/s2 and s3, which become empty. s1
// survives because d.txt is still in it. The root survives too, so the call returns false.
TEST(FilesDelete, AMaskReachesEverySubfolderEvenWhenAnEarlierOneStays) {
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  EXPECT_FALSE(b.fm.DeleteDirectory(root + "*.bak", false, true, nullptr, true));
  for (const char* gone : {"b.bak", "s1/c.bak", "s1/s2/e.bak", "s3/f.bak", "s1/s2", "s3"})
    EXPECT_FALSE(Exists(root + gone)) << gone;
  for (const char* kept : {"a.txt", "s1/d.txt"}) EXPECT_TRUE(Exists(root + kept)) << kept;
}

// The last argument false limits the deletion to the files directly in the folder.
TEST(FilesDelete, WithoutRecursionSubfoldersAreLeftAlone) {
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  EXPECT_FALSE(b.fm.DeleteDirectory(root + "*", false, true, nullptr, false));
  EXPECT_FALSE(Exists(root + "a.txt"));
  EXPECT_TRUE(Exists(root + "s1/c.bak"));
}

// The first delete fails and its text is raised. s1/d.txt is still there afterwards, so the
// deletion stopped instead of carrying on.
TEST(FilesDelete, AFileThatCannotBeDeletedIsAFailure) {
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  fault.FailAt(1, vx::fkDelete);
  EXPECT_EQ(ErrorOf([&] { b.fm.DeleteDirectory(root + "*", false, true, nullptr, true); }),
            "No se pudo eliminar el archivo \"" + root + "a.txt\".");
  EXPECT_TRUE(Exists(root + "s1/d.txt"));
}

// The first backup succeeds and is journaled. The second fails, so its file, b.bak, is not
// deleted.
TEST(FilesDelete, ABackupThatFailsStopsTheDeletionWithItsText) {
  TFilesBench b;
  const std::string root = MakeTree(b.dir + "tree/");
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  fault.SetLinks(false);             // backups are copies
  fault.FailAt(2, vx::fkOpenWrite);  // the second backup
  EXPECT_EQ(ErrorOf([&] { b.fm.DeleteDirectory(root + "*", true, true, &b.journal, true); }),
            vx::kTextBackupFailed);
  EXPECT_EQ(b.journal.Count(), 1);
  EXPECT_TRUE(Exists(root + "b.bak"));
}

// Runs twice, without and with a journal. The tree is rebuilt on each pass because the previous
// pass removed the root. Both the links and the folder itself go, while the files they point to
// stay.
TEST(FilesDelete, SymbolicLinksAreRemovedButNeverFollowed) {
  TFilesBench b;
  const std::string outside = b.dir + "outside/";
  WriteFile(outside + "precious.txt", "keep me");
  WriteFile(outside + "sub/more.txt", "keep me too");
  const std::string root = b.dir + "tree/";
  for (vx::IVxUndoJournal* journal :
       {static_cast<vx::IVxUndoJournal*>(nullptr), static_cast<vx::IVxUndoJournal*>(&b.journal)}) {
    WriteFile(root + "own.txt", "mine");
    std::filesystem::create_directory_symlink(outside, root + "folderlink");
    std::filesystem::create_symlink(outside + "precious.txt", root + "filelink.txt");
    EXPECT_TRUE(b.fm.DeleteDirectory(root + "*", true, true, journal, true));
    EXPECT_FALSE(Exists(root));
    EXPECT_EQ(ReadFile(outside + "precious.txt"), "keep me");
    EXPECT_EQ(ReadFile(outside + "sub/more.txt"), "keep me too");
  }
}

// An empty path, blanks only, or a bare mask all name no folder, and each is refused with the same
// text.
TEST(FilesDelete, APathWithoutFolderIsRefused) {
  TFilesBench b;
  for (const char* path : {"", "   ", "*"}) {
    EXPECT_EQ(ErrorOf([&] { b.fm.DeleteDirectory(path, false, true, nullptr, true); }),
              "No se indicó el directorio a eliminar.")
        << "'" << path << "'";
  }
}

}  // namespace
