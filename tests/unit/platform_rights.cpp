// What a user without rights gets: a registry write that fails and leaves the
// file intact, a file that cannot be read, a lock file that cannot be opened
// for writing. Under root the checks run in a child that drops to "nobody".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

// Runs f as an unprivileged user (root ignores permissions); 0 when f was true.
int RunAsOrdinaryUser(const std::function<bool()>& f) {
  if (geteuid() != 0) return f() ? 0 : 1;
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(f() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

class RightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Others may pass through the sandbox but not create anything in our folder.
    chmod(vxtest::SandboxRoot().c_str(), 0711);
    dir_ = vxtest::MakeTempDir("rights");
    chmod(dir_.c_str(), 0755);
  }
  // Takes write access to the file away from the ordinary user (when we are not
  // root, from us), and to the folder too unless folderWritable.
  void Protect(const std::string& file, mode_t mode, bool folderWritable = false) {
    chmod(file.c_str(), geteuid() == 0 ? mode : (mode & ~0222));
    chmod(dir_.c_str(), folderWritable ? 0777 : geteuid() == 0 ? 0755 : 0555);
  }
  void TearDown() override { chmod(dir_.c_str(), 0755); }

  IVxPlatform& p_ = PosixPlatform();
  std::string dir_;
};

TEST_F(RightsTest, RegistryFileWithoutWriteRightsFailsTheWriteAndStaysIntact) {
  setenv("VX_REGISTRY_DIR", dir_.c_str(), 1);
  // A folder open to all must not let anyone replace a file they may not write.
  for (bool folderWritable : {false, true}) {
    SCOPED_TRACE(folderWritable ? "writable folder" : "closed folder");
    chmod(dir_.c_str(), 0755);
    ASSERT_TRUE(p_.RegWriteString(RegRoot::HKLM, "S", "v", "old"));
    std::string before = vxtest::ReadFile(dir_ + "HKLM.reg");
    Protect(dir_ + "HKLM.reg", 0644, folderWritable);
    Protect(dir_ + "HKLM.reg.lock", 0644, folderWritable);
    EXPECT_EQ(RunAsOrdinaryUser([&] {
                std::string v;
                return p_.RegReadString(RegRoot::HKLM, "S", "v", v) && v == "old";
              }),
              0)
        << "reading stays possible";
    EXPECT_EQ(RunAsOrdinaryUser([&] { return !p_.RegWriteString(RegRoot::HKLM, "S", "v", "new"); }),
              0);
    EXPECT_EQ(RunAsOrdinaryUser([&] { return !p_.RegWriteString(RegRoot::HKLM, "T", "w", "x"); }),
              0);
    EXPECT_EQ(RunAsOrdinaryUser([&] { return !p_.RegDeleteKey(RegRoot::HKLM, "S"); }), 0);
    EXPECT_EQ(vxtest::ReadFile(dir_ + "HKLM.reg"), before);
    EXPECT_EQ(p_.ListFolder(dir_), (std::vector<std::string>{"HKLM.reg", "HKLM.reg.lock"}));
    chmod((dir_ + "HKLM.reg").c_str(), 0644);
  }
}

TEST_F(RightsTest, UnreadableFileAndReadOnlyLockFile) {
  vxtest::WriteFile(dir_ + "secret", "abc");
  vxtest::WriteFile(dir_ + "prog.lck", "");
  Protect(dir_ + "secret", 0600);
  Protect(dir_ + "prog.lck", 0644);
  if (geteuid() != 0) chmod((dir_ + "secret").c_str(), 0);
  EXPECT_EQ(RunAsOrdinaryUser([&] {
              return p_.FileSize(dir_ + "secret", false) == -1 &&
                     p_.FileSize(dir_ + "secret", true) == -1;
            }),
            0);
  // The updater needs write access for its lock; without it the file counts as in use.
  EXPECT_EQ(RunAsOrdinaryUser([&] { return p_.TryLockFile(dir_ + "prog.lck") == nullptr; }), 0);
  // A program may still hold its read lock.
  EXPECT_EQ(RunAsOrdinaryUser([&] { return p_.HoldProgramLock(dir_ + "prog.lck") != nullptr; }), 0);
}

}  // namespace
}  // namespace vx
