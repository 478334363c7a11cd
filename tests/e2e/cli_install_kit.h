// Test kit of the setup-cli update tests: an installed program at 05.10 with a
// copy of setup-cli beside its configuration, the packs that move it on, and
// how a run ended.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/VxText.h"
#include "integration/files_extract_kit.h"
#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

namespace vxtest {

// What the console shows when 05.10 was updated to 05.12.
inline const std::string kCliUpdated =
    "El programa de actualización ha terminado de actualizar el programa.\n\n"
    "El programa Nóminas se ha actualizado de la versión 05.10, a la versión 05.12.\n";

// A program code of this test process, so that parallel tests never share the mutex.
inline std::string TestAppCode() {
  const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const unsigned pid = static_cast<unsigned>(getpid());
  return std::string{chars[pid % 26], chars[(pid / 26) % 26]};
}

inline std::string LastLine(const std::string& out) {
  const auto lines = vx::SplitLines(out);
  return lines.empty() ? "" : lines.back();
}

// The run ended with this exit status and result line, having shown text.
inline ::testing::AssertionResult Ended(const RunResult& r, int exitCode, const std::string& result,
                                        const std::string& text) {
  if (r.exitCode == exitCode && LastLine(r.out) == result && r.out.find(text) != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "exit status " << r.exitCode << " (expected " << exitCode << "), last line \""
         << LastLine(r.out) << "\" (expected \"" << result << "\"), expected to show:\n"
         << text << "\noutput:\n"
         << r.out << "\nerrors:\n"
         << r.err;
}

// A pack made by 7-Zip with AES-256 entries; with folder (ending in "/") its
// files lie in that folder of the archive instead of at its root.
inline void MakePack7z(const std::string& out, const TPackFiles& files, const std::string& password,
                       const std::string& folder = "") {
  const std::string staging = MakeTempDir("pack7z");
  for (const auto& [path, content] : files) WriteFile(staging + folder + path, content);
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  std::filesystem::remove(out);
  const RunResult r =
      RunProgram("/usr/bin/7z", {"a", "-tzip", "-bd", "-p" + password, "-mem=AES256", out, "*"}, {},
                 "", staging);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

// How many times text occurs in all.
inline size_t Count(const std::string& all, const std::string& text) {
  size_t n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

inline int ExitStatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program without a terminal and, once its standard output shows
// marker, sends it signal (as Ctrl+C or a service stop would).
inline RunResult RunAndSignal(const std::string& program, const std::vector<std::string>& args,
                              const std::string& marker, int signal) {
  const std::string dir = MakeTempDir("signal");
  const std::string outFile = dir + "out.txt", errFile = dir + "err.txt";
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  RunResult r;
  if (rc != 0) return r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFile(outFile).find(marker) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = ExitStatusOf(status);
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  return r;
}

// Runs a program on a terminal of its own (a pseudo-terminal): once the
// terminal shows prompt, a person types reply and Enter. out is all the
// terminal showed, line ends as "\n".
inline RunResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                               const std::string& prompt, const std::string& reply) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  RunResult r;
  if (pid < 0) return r;
  std::string shown;
  bool typed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // the program has ended (EIO)
      shown.append(buf, static_cast<size_t>(n));
    }
    if (!typed && shown.find(prompt) != std::string::npos) {
      const std::string line = reply + "\r";
      typed = write(master, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = ExitStatusOf(status);
  r.out = vx::ReplaceAll(shown, "\r\n", "\n");
  return r;
}

// The server side (program, lock, version file) and the client side of a
// program at 05.10, the pack password in the company settings and setup-cli
// with its configuration; iniTail ends the configuration's [Info] section.
struct CliInstalled {
  std::string root;
  std::string server = root + "server/";
  std::string client = root + "client/";
  std::string code = TestAppCode();
  std::string exe = root + "setup-cli";

  CliInstalled(const std::string& rootName, const std::string& password,
               const std::string& iniTail = "")
      : root(MakeTempDir(rootName)) {
    WriteFile(server + "prog", "programa 05.10");
    WriteFile(server + "prog.lock", "");
    WriteFile(server + "version.txt", "05.10\r\n");
    WriteFile(client + "puesto.cfg", "puesto 05.10");
    WriteFile(root + "brevant-settings.ini", "[Settings]\nPackPassword=" + password + "\n");
    WriteFile(root + "setup-cli.ini",
              "[Info]\nvdfkey=@EMPTY@\nexefile=<ServerDir>prog\nappcode=" + code +
                  "\nappnom=Nóminas\nverfile=<ServerDir>version.txt\nappemp=Brevant\n"
                  "updatepath=<ServerDir>Update\\UpdatePacks\nsemfile=<ServerDir>prog.lock\n"
                  "updateundopath=<ClientDir>UpdateUndo\n" +
                  iniTail);
    std::filesystem::copy_file(BinPath("setup-cli"), exe);
  }
  std::string LogPath() const {
    return root + "setup-cli_" + vx::Platform().MachineName() + ".log";
  }
  std::string Log() const { return ReadFile(LogPath()); }
  // The program as it was installed: nothing was changed.
  void ExpectUnchanged() const {
    EXPECT_EQ(ReadFile(server + "prog"), "programa 05.10");
    EXPECT_EQ(ReadFile(server + "version.txt"), "05.10\r\n");
    EXPECT_EQ(ReadFile(client + "puesto.cfg"), "puesto 05.10");
  }
  std::string PackName(const std::string& version) const {
    return code + vx::ReplaceAll(version, ".", "") + ".zip";
  }
  // The files of the pack that moves both sides to version.
  static TPackFiles PackFiles(const std::string& version, const std::string& required) {
    return {
        {"Info.ini",
         InfoIni(version, required,
                 {"Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
                  "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>", "ModVer="})},
        {"Server/prog", "programa " + version},
        {"Client/puesto.cfg", "puesto " + version}};
  }
  // The start-up parameters of an installation at 05.10, then the options.
  std::vector<std::string> Args(const std::string& connection,
                                const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"05.10", client, "AB-12-34", server, "05.10", connection};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
};

}  // namespace vxtest
