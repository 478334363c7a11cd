// Starting programs: started or not, exit codes, arguments as given, working
// folder, waiting with the pump, documents and the session restart command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

using vxtest::MakeTempDir;
using vxtest::ReadFile;
using vxtest::WriteFile;

// Each test gets a fresh folder. Script paths built on it can then be compared with what the
// scripts themselves print.
class ExecuteTest : public ::testing::Test {
 protected:
  // The path goes through LongPath so that links are resolved and dir_ equals what `pwd` prints
  // inside a script.
  void SetUp() override { dir_ = p_.LongPath(MakeTempDir("exec")); }
  // Writes an executable shell script and returns its path.
  std::string Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    // dir_ ends in a slash, so the name, which may include a subfolder such as "bin/", is appended
    // directly.
    std::string path = dir_ + name;
    vxtest::WriteFileMode(path, "#!/bin/sh\n" + body, mode);
    return path;
  }
  bool WaitForFile(const std::string& path) {
    // Polls every 20 ms up to 250 times, about five seconds, for a file written by a program that
    // runs on its own.
    for (int i = 0; i < 250 && !vxtest::Exists(path); ++i) p_.Sleep(20);
    return vxtest::Exists(path);
  }
  IVxPlatform& p_ = PosixPlatform();
  std::string dir_;
};

TEST_F(ExecuteTest, WaitsAndReportsTheExitCode) {
  struct Case {
    const char* body;
    int code;
  };
  const std::vector<Case> cases = {
      {"exit 0\n", 0}, {"exit 7\n", 7}, {"exit 255\n", 255}, {"kill -9 $$\n", 128 + 9}};
  for (const Case& c : cases) {
    std::string prog = Script("code.sh", c.body);
    // The value -100 is a marker: it shows whether Execute wrote an exit code at all.
    int code = -100;
    // A return of 0 means the program started. This pump always returns true, which keeps the wait
    // going until the script exits.
    EXPECT_EQ(p_.Execute(
                  prog, {}, true, [] { return true; }, &code),
              0)
        << c.body;
    EXPECT_EQ(code, c.code) << c.body;
  }
}

TEST_F(ExecuteTest, RunsInTheProgramsFolderWithArgumentsAsGiven) {
  std::string prog = Script("bin/show.sh",
                            "pwd > where.txt\n"
                            "for a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n");
  int code = -1;
  // Each argument is expected to arrive unchanged: the empty one kept, quotes kept, and $HOME and
  // * not expanded, so no shell sits in between.
  ASSERT_EQ(p_.Execute(prog, {"a b", "", "\"q\"", "$HOME", "*"}, true, nullptr, &code), 0);
  EXPECT_EQ(code, 0);
  // The working folder is the program's own folder, not the test's current folder.
  EXPECT_EQ(ReadFile(dir_ + "bin/where.txt"), dir_ + "bin\n");
  EXPECT_EQ(ReadFile(dir_ + "bin/args.txt"), "[a b][][\"q\"][$HOME][*]");
}

TEST_F(ExecuteTest, RelativeAndSearchedPrograms) {
  Script("rel/run.sh", "exit 4\n");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The relative path resolves against the current folder. The old folder is restored before any
  // assertion can end the test early.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  int code = -1;
  int started = p_.Execute("rel/run.sh", {}, true, nullptr, &code);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(code, 4);
  // A bare name with no slash is looked up on PATH.
  EXPECT_EQ(p_.Execute("sh", {"-c", "exit 3"}, true, nullptr, &code), 0);
  EXPECT_EQ(code, 3);
}

TEST_F(ExecuteTest, ProgramsThatCannotStart) {
  WriteFile(dir_ + "plain.txt", "not a program");
  Script("noexec.sh", "exit 0\n", 0644);
  // None of these can start, whether missing, not executable, a folder, empty or not on PATH. Each
  // must return -1 and leave the code untouched.
  for (const std::string& prog : {dir_ + "missing", dir_ + "plain.txt", dir_ + "noexec.sh", dir_,
                                  std::string(""), std::string("no-such-program-anywhere")}) {
    int code = -100;
    EXPECT_EQ(p_.Execute(prog, {}, true, nullptr, &code), -1) << prog;
    EXPECT_EQ(code, -100) << prog;
  }
}

TEST_F(ExecuteTest, PumpsWhileWaitingAndStopsWhenThePumpSaysSo) {
  std::string prog = Script("slow.sh", "sleep 0.3\nexit 2\n");
  int pumps = 0, code = -1;
  // The pump is called repeatedly while the program runs, and returning true keeps waiting.
  EXPECT_EQ(p_.Execute(
                prog, {}, true, [&] { return ++pumps > 0; }, &code),
            0);
  EXPECT_EQ(code, 2);
  EXPECT_GT(pumps, 3);

  std::string hang = Script("hang.sh", "sleep 30\n");
  uint64_t t0 = p_.TickCount();
  code = -100;
  // A pump returning false stops the wait. Execute still reports the program as started and
  // returns well before the 30 s sleep ends, with no exit code written.
  EXPECT_EQ(p_.Execute(
                hang, {}, true, [] { return false; }, &code),
            0);
  EXPECT_LT(p_.TickCount() - t0, 5000u);
  EXPECT_EQ(code, -100);
}

TEST_F(ExecuteTest, StartsWithoutWaiting) {
  // The program only ends after we answer it, so a call that waited would not return in time.
  std::string prog =
      Script("later.sh",
             "i=0\nwhile [ ! -e go ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
             "touch done.txt\n");
  uint64_t t0 = p_.TickCount();
  // With wait set to false, no exit code pointer is given.
  EXPECT_EQ(p_.Execute(prog, {}, false, nullptr), 0);
  EXPECT_LT(p_.TickCount() - t0, 5000u);
  EXPECT_FALSE(vxtest::Exists(dir_ + "done.txt"));
  WriteFile(dir_ + "go", "");
  EXPECT_TRUE(WaitForFile(dir_ + "done.txt"));
}

TEST_F(ExecuteTest, OpenDocumentHandsTheTargetToXdgOpen) {
  std::string bin = dir_ + "fakebin/";
  // The fake xdg-open writes to a temporary name and then renames it, so WaitForFile never reads a
  // half-written file.
  Script("fakebin/xdg-open", "printf '%s' \"$1\" > \"" + dir_ + "opened.tmp\"\nmv \"" + dir_ +
                                 "opened.tmp\" \"" + dir_ + "opened.txt\"\n");
  std::string path = getenv("PATH");
  // The fake folder goes first on PATH so it wins over any real xdg-open. The original PATH is
  // restored right after the call.
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  bool ok = p_.OpenDocument("https://example.invalid/a b?x=1&y=2");
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(WaitForFile(dir_ + "opened.txt"));
  // The URL with blanks, ? and & must arrive as one unchanged argument.
  EXPECT_EQ(ReadFile(dir_ + "opened.txt"), "https://example.invalid/a b?x=1&y=2");
}

TEST_F(ExecuteTest, RestartSessionRunsTheRebootCommand) {
  std::string saved = getenv("VX_REBOOT_COMMAND");
  std::string prog = Script("reboot.sh", "printf '%s,' \"$@\" > args.txt\nexit \"$1\"\n");
  struct Case {
    std::string command;
    bool result;
  };
  const std::vector<Case> cases = {
      {"true", true},
      {"false", false},
      {prog + " 0  --now", true},
      {prog + " 1", false},
      {dir_ + "missing-command", false},
  };
  for (const Case& c : cases) {
    setenv("VX_REBOOT_COMMAND", c.command.c_str(), 1);
    EXPECT_EQ(p_.RestartSession(), c.result) << c.command;
  }
  // The last case that ran the script passed "1", so args.txt holds "1,".
  EXPECT_EQ(ReadFile(dir_ + "args.txt"), "1,");
  setenv("VX_REBOOT_COMMAND", (prog + " 0  --now").c_str(), 1);
  p_.RestartSession();
  EXPECT_EQ(ReadFile(dir_ + "args.txt"), "0,--now,");
  setenv("VX_REBOOT_COMMAND", saved.c_str(), 1);
}

}  // namespace
}  // namespace vx
