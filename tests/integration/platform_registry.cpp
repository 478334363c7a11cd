// The registry store under concurrent writers in several processes: the file
// lock serialises the rewrites, so no write is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

// Four forked writers each store 25 distinct values under the same key, and all 100 must read back
// afterwards.
TEST(RegistryProcesses, ConcurrentWritersLoseNothing) {
  std::string dir = vxtest::MakeTempDir("registry");
  // Set before forking, so every child writes to the same store in the temporary folder.
  setenv("VX_REGISTRY_DIR", dir.c_str(), 1);
  IVxPlatform& p = PosixPlatform();
  const int kWriters = 4, kValues = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kValues; ++i)
        ok = p.RegWriteString(RegRoot::HKLM, "Software\\Brevant",
                              "w" + std::to_string(w) + "v" + std::to_string(i),
                              std::to_string(w * 100 + i)) &&
             ok;
      // _exit ends the child without running the test framework's exit handlers or the destructors
      // it inherited from the parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kValues; ++i) {
      std::string v;
      EXPECT_TRUE(p.RegReadString(RegRoot::HKLM, "Software\\Brevant",
                                  "w" + std::to_string(w) + "v" + std::to_string(i), v));
      // Each value is w * 100 + i: writer 2's value 7 is stored as "207".
      EXPECT_EQ(v, std::to_string(w * 100 + i));
    }
  // The store leaves exactly its data file and its lock file, with no temporary files.
  EXPECT_EQ(p.ListFolder(dir), (std::vector<std::string>{"HKLM.reg", "HKLM.reg.lock"}));
}

}  // namespace
}  // namespace vx
