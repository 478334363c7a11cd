// Files of the POSIX platform: size codes, the lock protocol inside one
// process, case-insensitive search, and checked reads and writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

using vxtest::MakeTempDir;
using vxtest::WriteFile;

class FilesTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder.
  void SetUp() override { dir_ = MakeTempDir("files"); }
  IVxPlatform& p_ = PosixPlatform();
  std::string dir_;
};

// The expected FileSize codes are the byte size for a readable file, -1 for a folder, and -2 when
// nothing is there. The -2 cases include a dangling link, an empty path and a path through a
// regular file.
TEST_F(FilesTest, FileSizeCodes) {
  WriteFile(dir_ + "five.txt", "12345");
  WriteFile(dir_ + "empty.txt", "");
  WriteFile(dir_ + "sub/x", "x");
  // The link target does not exist, and the expected -2 shows that the link is followed rather
  // than measured itself.
  symlink((dir_ + "nowhere").c_str(), (dir_ + "dangling").c_str());
  struct Case {
    std::string path;
    int64_t shared, exclusive;
  };
  const std::vector<Case> cases = {
      {dir_ + "five.txt", 5, 5},  {dir_ + "empty.txt", 0, 0},  {dir_ + "missing", -2, -2},
      {dir_ + "sub", -1, -1},     {dir_ + "dangling", -2, -2}, {"", -2, -2},
      {dir_ + "sub/x/y", -2, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p_.FileSize(c.path, false), c.shared) << c.path;
    // The second argument asks for exclusive access. For files nobody holds, it gives the same
    // result as shared access.
    EXPECT_EQ(p_.FileSize(c.path, true), c.exclusive) << c.path;
  }
}

TEST_F(FilesTest, RunningProgramFileIsInUse) {
  std::string self = p_.ExecutablePath();
  int64_t size = p_.FileSize(self, false);
  EXPECT_GT(size, 0);
  // The running executable is readable for its size but is reported as in use (-1) when exclusive
  // access is asked for.
  EXPECT_EQ(p_.FileSize(self, true), -1);
  // The same bytes under another name are not running.
  vxtest::WriteFileMode(dir_ + "copy", vxtest::ReadFile(self), 0755);
  // The copy has the same bytes yet is not in use, so the in-use check is tied to the running file
  // and not to its content.
  EXPECT_EQ(p_.FileSize(dir_ + "copy", true), size);
}

TEST_F(FilesTest, ProgramLockKeepsTheUpdaterOutUntilReleased) {
  std::string lock = dir_ + "prog.lck";
  WriteFile(lock, "");
  // HoldProgramLock is what each running program takes, and TryLockFile is what the updater takes.
  // The rest of this test shows they exclude each other.
  auto held = p_.HoldProgramLock(lock);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(p_.TryLockFile(lock), nullptr);
  // While a program holds the lock, exclusive FileSize reports -1, but shared access still reads
  // the empty file's size of 0.
  EXPECT_EQ(p_.FileSize(lock, true), -1);
  EXPECT_EQ(p_.FileSize(lock, false), 0);
  // Opening and closing other descriptors of the file (as FileSize does) must
  // not drop the lock, as it would with classic per-process record locks.
  EXPECT_EQ(p_.FileSize(lock, true), -1);
  EXPECT_EQ(p_.TryLockFile(lock), nullptr);
  // Two running copies of the program share the lock.
  auto second = p_.HoldProgramLock(lock);
  EXPECT_NE(second, nullptr);
  held.reset();
  EXPECT_EQ(p_.TryLockFile(lock), nullptr) << "the second copy still runs";
  second.reset();
  auto updater = p_.TryLockFile(lock);
  ASSERT_NE(updater, nullptr);
  // The exclusion also runs the other way: while the updater holds the file, no program lock can
  // be taken and no second updater can lock it.
  EXPECT_EQ(p_.HoldProgramLock(lock), nullptr) << "no program starts during the update";
  EXPECT_EQ(p_.TryLockFile(lock), nullptr) << "one updater at a time";
  EXPECT_EQ(p_.FileSize(lock, true), -1);
  updater.reset();
  // Once the updater releases the file, it can be locked again.
  EXPECT_NE(p_.TryLockFile(lock), nullptr);
}

TEST_F(FilesTest, MissingLockFileCannotBeLockedButAProgramCreatesIt) {
  // TryLockFile never creates the file, while HoldProgramLock creates it when missing.
  EXPECT_EQ(p_.TryLockFile(dir_ + "none.lck"), nullptr);
  auto held = p_.HoldProgramLock(dir_ + "new.lck");
  EXPECT_NE(held, nullptr);
  EXPECT_TRUE(vxtest::Exists(dir_ + "new.lck"));
}

TEST_F(FilesTest, MutexIsHeldUntilReleased) {
  bool exists = true;
  // The process id in the name keeps test processes running at the same time from colliding.
  std::string name = "unit-" + std::to_string(getpid());
  // The first holder gets a handle with exists false. Asking again for the same name yields
  // nullptr with exists true.
  auto first = p_.MakeMutex(name, exists);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(exists);
  EXPECT_EQ(p_.MakeMutex(name, exists), nullptr);
  EXPECT_TRUE(exists);
  // Names are compared exactly; a long name still works.
  auto other = p_.MakeMutex(name + "x", exists);
  EXPECT_NE(other, nullptr);
  // The 300-character name differs from longName + "y" only at its end, so any handling of long
  // names must still keep them apart.
  std::string longName(300, 'n');
  auto longOne = p_.MakeMutex(longName, exists);
  ASSERT_NE(longOne, nullptr);
  EXPECT_EQ(p_.MakeMutex(longName, exists), nullptr);
  EXPECT_TRUE(exists);
  auto longOther = p_.MakeMutex(longName + "y", exists);
  EXPECT_NE(longOther, nullptr) << "shortened names stay distinct";
  // Releasing the handle frees the name for a new holder.
  first.reset();
  EXPECT_NE(p_.MakeMutex(name, exists), nullptr);
}

TEST_F(FilesTest, GlobIgnoresCaseOfTheLastPart) {
  for (const char* f : {"Info.ini", "AB0510.ZIP", "ab0511.zip", "readme", "x.txt", "sub/y.zip"})
    WriteFile(dir_ + f, "");
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  // Case is ignored only in the last path part. Results are full paths in byte order, so
  // "AB0510.ZIP" comes before "Info.ini", which comes before "ab0511.zip". "*.*" also matches
  // names without a dot and folders, and "?" matches only one-character names, of which there are
  // none here.
  const std::vector<Case> cases = {
      {"info.INI", {"Info.ini"}},
      {"ab05??.zip", {"AB0510.ZIP", "ab0511.zip"}},
      {"*.zip", {"AB0510.ZIP", "ab0511.zip"}},
      {"*.*", {"AB0510.ZIP", "Info.ini", "ab0511.zip", "readme", "sub", "x.txt"}},
      {"*", {"AB0510.ZIP", "Info.ini", "ab0511.zip", "readme", "sub", "x.txt"}},
      {"read*", {"readme"}},
      {"*.z", {}},
      {"nothing*", {}},
      {"?", {}},
      {"sub/*.ZIP", {"sub/y.zip"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& n : c.names) expected.push_back(dir_ + n);
    EXPECT_EQ(p_.Glob(dir_ + c.pattern), expected) << c.pattern;
  }
  // A missing folder gives no matches, and a pattern that names only a folder ending in a slash
  // also gives none.
  EXPECT_TRUE(p_.Glob(dir_ + "missing/*").empty());
  EXPECT_TRUE(p_.Glob(dir_).empty());
}

TEST_F(FilesTest, ReadWriteAppendTruncate) {
  std::string f = dir_ + "data.bin";
  auto w = p_.Open(f, OpenMode::Write);
  ASSERT_NE(w, nullptr);
  // Write creates the file or empties it, Append adds at the end, and ReadWrite keeps the existing
  // 12 bytes.
  EXPECT_EQ(w->Write("hello world", 11), 11);
  EXPECT_TRUE(w->Close());
  auto a = p_.Open(f, OpenMode::Append);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Write("!", 1), 1);
  a.reset();
  auto rw = p_.Open(f, OpenMode::ReadWrite);
  ASSERT_NE(rw, nullptr);
  EXPECT_EQ(rw->Size(), 12);
  char buf[32] = {};
  EXPECT_TRUE(rw->Seek(6));
  // Reading from offset 6 of the 12 bytes returns only the 6 that remain, not the 32 asked for.
  EXPECT_EQ(rw->Read(buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "world!");
  EXPECT_TRUE(rw->Truncate(5));
  EXPECT_TRUE(rw->Close());
  EXPECT_EQ(vxtest::ReadFile(f), "hello");
  EXPECT_EQ(p_.Open(dir_ + "missing", OpenMode::Read), nullptr);
  EXPECT_EQ(p_.Open(dir_ + "missing", OpenMode::ReadWrite), nullptr);
  // Opening a folder as a file fails.
  EXPECT_EQ(p_.Open(dir_, OpenMode::Read), nullptr);
}

// Replace writes over an existing file in place and cuts it at Close; every
// sequence of writes, seeks and truncations ends as it does with Write (which
// empties the file first), and Size counts only what was written.
TEST_F(FilesTest, ReplaceEndsLikeATruncatingWrite) {
  // Describes one step on the open file. data is used only by Write, and at only by Seek and
  // Truncate.
  struct Op {
    enum { Write, Seek, Truncate } kind;
    std::string data;  // Write
    int64_t at;        // Seek, Truncate
  };
  struct Case {
    const char* name;
    const char* old;  // nullptr: no file yet
    std::vector<Op> ops;
    std::string expected;
  };
  // These are the zero bytes expected in gaps. For example, after "ab", a seek to 5 and "X", bytes
  // 2 to 4 are zero.
  const std::string zeros3(3, '\0'), zeros2(2, '\0');
  const std::vector<Case> cases = {
      {"new file", nullptr, {{Op::Write, "abc", 0}}, "abc"},
      {"shorter", "0123456789", {{Op::Write, "ab", 0}}, "ab"},
      {"longer", "ab", {{Op::Write, "abcdef", 0}}, "abcdef"},
      {"same length", "xyz", {{Op::Write, "abc", 0}}, "abc"},
      {"nothing written", "0123456789", {}, ""},
      {"two writes", "0123456789", {{Op::Write, "ab", 0}, {Op::Write, "cd", 0}}, "abcd"},
      {"seek back",
       "0123456789",
       {{Op::Write, "abcd", 0}, {Op::Seek, "", 1}, {Op::Write, "Z", 0}},
       "aZcd"},
      {"seek past the end",
       "0123456789",
       {{Op::Write, "ab", 0}, {Op::Seek, "", 5}, {Op::Write, "X", 0}},
       "ab" + zeros3 + "X"},
      {"truncate longer",
       "0123456789",
       {{Op::Write, "ab", 0}, {Op::Truncate, "", 4}},
       "ab" + zeros2},
      {"truncate shorter", "0123456789", {{Op::Write, "abcd", 0}, {Op::Truncate, "", 1}}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string results[2];
    // Each case runs twice, once with Write and once with Replace, and both files must end with
    // the same expected bytes.
    for (const OpenMode mode : {OpenMode::Write, OpenMode::Replace}) {
      // The "w" or "r" prefix keeps the two runs on separate files.
      const std::string path = dir_ + (mode == OpenMode::Write ? "w" : "r") + c.name;
      if (c.old) WriteFile(path, c.old);
      auto f = p_.Open(path, mode);
      ASSERT_NE(f, nullptr);
      for (const Op& op : c.ops) {
        if (op.kind == Op::Write) {
          EXPECT_EQ(f->Write(op.data.data(), int64_t(op.data.size())), int64_t(op.data.size()));
        } else if (op.kind == Op::Seek) {
          EXPECT_TRUE(f->Seek(op.at));
        } else {
          EXPECT_TRUE(f->Truncate(op.at));
        }
      }
      // Size must count only what was written. In "shorter", the old file had 10 bytes but Size
      // must be 2 before Close.
      EXPECT_EQ(f->Size(), int64_t(c.expected.size()));
      EXPECT_TRUE(f->Close());
      results[mode == OpenMode::Write ? 0 : 1] = vxtest::ReadFile(path);
    }
    EXPECT_EQ(results[0], c.expected);
    EXPECT_EQ(results[1], c.expected);
  }
}

// CreateNew makes a new file and refuses any name in use, a link included:
// what the name points to is never written.
TEST_F(FilesTest, CreateNewNeverOpensANameInUse) {
  WriteFile(dir_ + "taken", "keep");
  WriteFile(dir_ + "folder/x", "");
  ASSERT_EQ(symlink((dir_ + "taken").c_str(), (dir_ + "link").c_str()), 0);
  // The dangling link checks that CreateNew does not follow a link to create its missing target.
  ASSERT_EQ(symlink((dir_ + "nowhere").c_str(), (dir_ + "dangling").c_str()), 0);
  for (const char* name : {"taken", "link", "dangling", "folder"})
    EXPECT_EQ(p_.Open(dir_ + name, OpenMode::CreateNew), nullptr) << name;
  EXPECT_EQ(vxtest::ReadFile(dir_ + "taken"), "keep");
  EXPECT_FALSE(vxtest::Exists(dir_ + "nowhere"));
  auto fresh = p_.Open(dir_ + "fresh", OpenMode::CreateNew);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Write("new", 3), 3);
  EXPECT_TRUE(fresh->Close());
  EXPECT_EQ(vxtest::ReadFile(dir_ + "fresh"), "new");
}

// The identity of a file is the same through a hard or a symbolic link and
// differs for a copy; DeleteFile removes a link itself and never a folder.
TEST_F(FilesTest, IdentityAndDeletionOfLinks) {
  WriteFile(dir_ + "file", "data");
  WriteFile(dir_ + "copy", "data");
  WriteFile(dir_ + "folder/inside", "x");
  ASSERT_EQ(link((dir_ + "file").c_str(), (dir_ + "hard").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "file").c_str(), (dir_ + "soft").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "folder").c_str(), (dir_ + "folderlink").c_str()), 0);
  // Stat is expected to follow the symbolic link, since "soft" must report the same device and
  // inode as "file".
  const FileAttrs file = p_.Stat(dir_ + "file");
  ASSERT_NE(file.inode, 0u);
  for (const char* name : {"hard", "soft", "copy"}) {
    const FileAttrs other = p_.Stat(dir_ + name);
    const bool same = other.device == file.device && other.inode == file.inode;
    EXPECT_EQ(same, std::string(name) != "copy") << name;
  }
  // DeleteFile refuses a real folder but removes a link to one, and the folder's content survives.
  EXPECT_FALSE(p_.DeleteFile(dir_ + "folder"));
  EXPECT_TRUE(p_.DeleteFile(dir_ + "folderlink"));
  EXPECT_TRUE(p_.DeleteFile(dir_ + "soft"));
  EXPECT_EQ(vxtest::ReadFile(dir_ + "folder/inside"), "x");
  EXPECT_EQ(vxtest::ReadFile(dir_ + "file"), "data");
}

TEST_F(FilesTest, WriteToAFullDiskFails) {
  // /dev/full can be opened but every write to it fails, so Write must report -1 rather than a
  // byte count.
  auto full = p_.Open("/dev/full", OpenMode::Write);
  if (!full) GTEST_SKIP() << "/dev/full not available";
  EXPECT_EQ(full->Write("x", 1), -1);
}

TEST_F(FilesTest, FolderOperationsAndAttributes) {
  std::string sub = dir_ + "sub";
  EXPECT_TRUE(p_.CreateFolder(sub));
  // CreateFolder reports false when the folder already exists.
  EXPECT_FALSE(p_.CreateFolder(sub));
  EXPECT_FALSE(p_.CreateFolder(dir_ + "a/b"));  // one level only
  WriteFile(sub + "/f", "abc");
  EXPECT_FALSE(p_.DeleteFile(sub));
  // RemoveFolder removes only empty folders.
  EXPECT_FALSE(p_.RemoveFolder(sub));  // not empty
  EXPECT_EQ(p_.ListFolder(sub), std::vector<std::string>{"f"});

  FileAttrs a = p_.Stat(sub + "/f");
  EXPECT_TRUE(a.exists);
  EXPECT_FALSE(a.isDirectory);
  EXPECT_EQ(a.size, 3);
  // readOnly must be visible through Stat after each change. SetMode sets the exact permission
  // bits, 0750 here.
  EXPECT_TRUE(p_.SetReadOnly(sub + "/f", true));
  EXPECT_TRUE(p_.Stat(sub + "/f").readOnly);
  EXPECT_TRUE(p_.SetReadOnly(sub + "/f", false));
  EXPECT_FALSE(p_.Stat(sub + "/f").readOnly);
  EXPECT_TRUE(p_.SetMode(sub + "/f", 0750));
  EXPECT_EQ(p_.Stat(sub + "/f").mode, 0750u);
  EXPECT_TRUE(p_.Stat(sub).isDirectory);
  EXPECT_FALSE(p_.Stat(dir_ + "none").exists);

  WriteFile(dir_ + "g", "new");
  // The second Rename fails because "g" was already moved by the first.
  EXPECT_TRUE(p_.Rename(dir_ + "g", sub + "/f"));  // replaces the target
  EXPECT_EQ(vxtest::ReadFile(sub + "/f"), "new");
  EXPECT_FALSE(p_.Rename(dir_ + "g", sub + "/h"));
  EXPECT_TRUE(p_.DeleteFile(sub + "/f"));
  EXPECT_FALSE(p_.DeleteFile(sub + "/f"));
  EXPECT_TRUE(p_.RemoveFolder(sub));
}

}  // namespace
}  // namespace vx
