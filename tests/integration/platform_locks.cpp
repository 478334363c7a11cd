// The lock protocol and the single-instance mutex between real processes:
// vx-lockholder plays the running program (or a second updater).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

// Passed to posix_spawn so the holder inherits this process's environment.
extern char** environ;

namespace vx {
namespace {

// vx-lockholder running with a pipe on its standard input and output.
class Holder {
 public:
  // Both pipes are made with O_CLOEXEC; the dup2 file actions give the child descriptors 0 and 1
  // without that flag, so the child keeps only those two ends.
  Holder(const std::string& mode, const std::string& arg) {
    int in[2], out[2];
    // If a pipe cannot be made, the holder is not started and line() stays empty, so the test's
    // check of it fails.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::string prog = vxtest::BinPath("vx-lockholder");
    std::vector<std::string> args = {prog, mode, arg};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // On a spawn failure pid_ is -1; the parent's write end of the output pipe is closed below, so
    // ReadLine then reads end of file at once instead of waiting.
    if (posix_spawn(&pid_, prog.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    // The constructor blocks until the holder prints its first line or the read stops.
    line_ = ReadLine();
  }
  ~Holder() {
    // A holder still running when the test ends is killed, so none outlives its test.
    if (pid_ > 0) Kill();
    if (stdin_ >= 0) close(stdin_);
    close(stdout_);
  }
  // First line the holder printed: "ready", "exists" or "failed".
  const std::string& line() const { return line_; }
  // Closes its input: it lets go and ends normally. Returns its exit code.
  int Release() {
    close(stdin_);
    stdin_ = -1;
    return Wait();
  }
  int Kill() {
    kill(pid_, SIGKILL);
    return Wait();
  }

 private:
  std::string ReadLine() {
    std::string text;
    char c;
    pollfd p{stdout_, POLLIN, 0};
    while (poll(&p, 1, 20000) == 1 && read(stdout_, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
  int Wait() {
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    // Answers the exit code, or 128 plus the signal number as a shell does, so SIGKILL gives 137;
    // a second call with pid_ already -1 answers 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string line_;
};

class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = vxtest::MakeTempDir("locks") + "program.lck";
    vxtest::WriteFile(file_, "lock");
  }
  // The real POSIX platform, with no faults injected.
  IVxPlatform& p_ = PosixPlatform();
  std::string file_;
};

TEST_F(LockTest, RunningProgramKeepsTheUpdaterOutUntilItEnds) {
  struct Case {
    const char* mode;
    bool killed;
  };
  // Each lock style ends both normally and by SIGKILL, which runs no clean-up code, and the
  // updater must get the lock after every one.
  const std::vector<Case> cases = {{"--program-lock", false},
                                   {"--program-lock", true},
                                   {"--classic-lock", false},
                                   {"--classic-lock", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.killed ? " killed" : " ended"));
    Holder program(c.mode, file_);
    ASSERT_EQ(program.line(), "ready");
    EXPECT_EQ(p_.TryLockFile(file_), nullptr);
    // While the program holds the file, FileSize with true answers -1, while with false it still
    // reads the 4 bytes of "lock".
    EXPECT_EQ(p_.FileSize(file_, true), -1);
    EXPECT_EQ(p_.FileSize(file_, false), 4);
    EXPECT_EQ(p_.TryLockFile(file_), nullptr) << "probing must not drop anything";
    if (c.killed)
      program.Kill();
    else
      EXPECT_EQ(program.Release(), 0);
    // Once the holder has gone, the size is readable with true as well.
    EXPECT_EQ(p_.FileSize(file_, true), 4);
    EXPECT_NE(p_.TryLockFile(file_), nullptr);
  }
}

TEST_F(LockTest, ProgramCannotStartWhileTheUpdaterHoldsTheFile) {
  auto updater = p_.TryLockFile(file_);
  ASSERT_NE(updater, nullptr);
  for (const char* mode : {"--program-lock", "--classic-lock"}) {
    Holder program(mode, file_);
    EXPECT_EQ(program.line(), "failed") << mode;
    // A holder that could not take the lock exits with code 1 once released.
    EXPECT_EQ(program.Release(), 1) << mode;
  }
  // Dropping the updater's handle releases its lock, and a program can then start.
  updater.reset();
  Holder program("--program-lock", file_);
  EXPECT_EQ(program.line(), "ready");
}

// Holders in the two lock styles hold the file together, and the updater stays out until both have
// let go.
TEST_F(LockTest, TwoProgramsShareTheLock) {
  Holder first("--program-lock", file_);
  Holder second("--classic-lock", file_);
  ASSERT_EQ(first.line(), "ready");
  ASSERT_EQ(second.line(), "ready");
  first.Release();
  EXPECT_EQ(p_.TryLockFile(file_), nullptr);
  second.Release();
  EXPECT_NE(p_.TryLockFile(file_), nullptr);
}

TEST(MutexTest, OneHolderPerNameAcrossProcesses) {
  IVxPlatform& p = PosixPlatform();
  // The process id in the name keeps concurrent runs of the test apart.
  std::string name = "it-" + std::to_string(getpid());
  Holder first("--mutex", name);
  ASSERT_EQ(first.line(), "ready");
  bool exists = false;
  // While another process holds the name, MakeMutex answers nullptr and sets exists.
  EXPECT_EQ(p.MakeMutex(name, exists), nullptr);
  EXPECT_TRUE(exists);
  {
    Holder second("--mutex", name);
    EXPECT_EQ(second.line(), "exists");
    // A holder that found the name taken exits with code 2.
    EXPECT_EQ(second.Release(), 2);
  }
  // A different name is independent of the one already held.
  Holder other("--mutex", name + "-other");
  EXPECT_EQ(other.line(), "ready");
  first.Kill();  // SIGKILL: no clean-up code runs
  // After the holder was killed, the name is free again: the mutex is created and exists is false.
  auto mine = p.MakeMutex(name, exists);
  ASSERT_NE(mine, nullptr);
  EXPECT_FALSE(exists);
  Holder third("--mutex", name);
  // Now that this process holds the name, another process sees it taken.
  EXPECT_EQ(third.line(), "exists");
}

}  // namespace
}  // namespace vx
