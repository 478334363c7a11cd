/*
 * Helpers behind the test sandbox: file and folder utilities, whole-tree snapshots compared path
 * by path, and three ways to run a child program. RunProgram feeds standard input through a pipe
 * and drains standard output and standard error together with poll. RunAndSignalWhen sends the
 * outputs to files and polls a predicate to decide when to signal. RunOnTerminal drives a
 * pseudo-terminal and types a reply once a prompt appears. Once a child has started, each runner
 * reaps it with waitpid and turns the status into an exit code with ExitStatusOf.
 */
#include "support/VxSandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/VxText.h"

// Needed so that RunProgram can copy the parent's environment and RunAndSignalWhen can pass it on
// unchanged.
extern char** environ;

namespace vxtest {
namespace fs = std::filesystem;

namespace {

// A normal exit gives its own code, and a killed child gives 128 plus the signal number; for
// example, SIGTERM (15) gives 143.
int ExitStatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The counter belongs to the process and is never reset, so two calls with the same hint get
// distinct folders, such as root + "t1/" and then root + "t2/".
std::string MakeTempDir(const std::string& hint) {
  static int counter = 0;
  std::string dir = SandboxRoot() + hint + std::to_string(++counter) + "/";
  fs::create_directories(dir);
  return dir;
}

// Parent folders are created first, and trunc drops any older content; the stream is checked after
// writing, so a failed open and a failed write both throw.
void WriteFile(const std::string& path, const std::string& content) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
  if (!f) throw std::runtime_error("cannot write " + path);
}

// The old file is removed first because a read-only file cannot be opened for writing; the fresh
// file then gets exactly mode.
void WriteFileMode(const std::string& path, const std::string& content, unsigned mode) {
  std::error_code ec;
  fs::remove(path, ec);
  WriteFile(path, content);
  ::chmod(path.c_str(), mode);
}

// A missing file leaves the stream failed, nothing is copied, and "" is returned.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
// the type never enters a comparison of modes.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Keys use "/" and are relative to root, for example "bin/a.txt"; a skip entry must match such a
// key exactly. Folders keep empty content.
TTree Snapshot(const std::string& root, const std::vector<std::string>& skip) {
  TTree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (std::find(skip.begin(), skip.end(), rel) != skip.end()) {
      // This stops the iterator from descending, so nothing below a skipped folder is recorded
      // either.
      it.disable_recursion_pending();
      continue;
    }
    TEntry entry;
    entry.folder = it->is_directory();
    entry.mode = ModeOf(it->path().string());
    if (!entry.folder) entry.content = ReadFile(it->path().string());
    tree[rel] = entry;
  }
  return tree;
}

// Each expected path gets at most one line, checked in this order: missing, then a change of kind
// or content, then a change of mode. For example, expected {a 0644} against actual {a 0600, b}
// gives "mode differs: a" and "left behind: b".
std::string Differences(const TTree& expected, const TTree& actual) {
  std::string text;
  for (const auto& [path, entry] : expected) {
    const auto found = actual.find(path);
    if (found == actual.end())
      text += "  missing: " + path + "\n";
    else if (found->second.folder != entry.folder || found->second.content != entry.content)
      text += "  content differs: " + path + "\n";
    else if (found->second.mode != entry.mode)
      text += "  mode differs: " + path + "\n";
  }
  for (const auto& [path, entry] : actual)
    if (!expected.count(path)) text += "  left behind: " + path + "\n";
  return text;
}

// These helpers join a compile-time directory with name; FixturePath also adds the ".so" suffix.
std::string BinPath(const std::string& name) { return std::string(VX_BIN_DIR) + "/" + name; }

std::string FixturePath(const std::string& name) {
  return std::string(VX_LIB_DIR) + "/fixtures/" + name + ".so";
}

std::string ToolPath(const std::string& name) {
  return std::string(VX_SOURCE_DIR) + "/tools/" + name;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::string& input,
                     const std::string& workdir) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe");
  std::map<std::string, std::string> merged;
  // The child's environment is the parent's with env laid over it. A key found in both takes env's
  // value, and entries without "=" are dropped.
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (auto& [k, v] : env) merged[k] = v;
  std::vector<std::string> envStrings;
  for (auto& [k, v] : merged) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers in envp and argv point into envStrings and argStrings, so those vectors must stay
  // alive until posix_spawn returns.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
  // After the dup2 calls, the child closes every original pipe end. If the child kept its copy of
  // inPipe[1], its standard input would never reach end of file.
  for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
    posix_spawn_file_actions_addclose(&fa, fd);
  if (!workdir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workdir.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent closes the child's ends at once. If it kept outPipe[1] and errPipe[1], its reads
  // would never see end of file and the loop would never end.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(inPipe[1]);
    close(outPipe[0]);
    close(errPipe[0]);
    throw std::runtime_error("cannot start " + program);
  }
  // Feed the input, then read both outputs until they close.
  size_t written = 0;
  // With no input, standard input closes at once so the child sees end of file. The write
  // descriptor then drops out of the poll set.
  if (input.empty()) {
    close(inPipe[1]);
    inPipe[1] = -1;
  }
  RunResult r;
  // open counts the output pipes still open, and the loop ends when both have reached end of file.
  // fds[2] is polled only while inPipe[1] is open, because n becomes 2 once it closes.
  pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}};
  int open = 2;
  while (open > 0) {
    int n = inPipe[1] >= 0 ? 3 : 2;
    // poll waits with no timeout; a failed poll stops the reading early.
    if (poll(fds, n, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is handled too, so that a closed writer is read until read returns 0 and its end
      // is closed.
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
        char buf[4096];
        ssize_t got = read(fds[i].fd, buf, sizeof buf);
        if (got <= 0) {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        } else {
          (i == 0 ? r.out : r.err).append(buf, got);
        }
      }
    }
    // Input is written between reads, so a child that writes much output before reading all of its
    // input cannot stall both sides. A write that returns zero or less stops the input; with
    // SIGPIPE ignored by the test main, that includes EPIPE after the child closes its standard
    // input.
    if (inPipe[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(inPipe[1], input.data() + written, input.size() - written);
      if (put > 0) written += put;
      if (put <= 0 || written == input.size()) {
        close(inPipe[1]);
        inPipe[1] = -1;
      }
    }
  }
  if (inPipe[1] >= 0) close(inPipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = ExitStatusOf(status);
  return r;
}

RunResult RunAndSignal(const std::string& program, const std::vector<std::string>& args,
                       const std::string& marker, int signal) {
  return RunAndSignalWhen(
      program, args,
      [&](const std::string& shown) { return shown.find(marker) != std::string::npos; }, signal);
}

// If the spawn fails, the result keeps exitCode -1 and empty outputs.
RunResult RunAndSignalWhen(const std::string& program, const std::vector<std::string>& args,
                           const std::function<bool(const std::string& shown)>& now, int signal) {
  // The outputs go to files, which the program's own children may keep open
  // after it has ended; standard output is read as it grows.
  const std::string dir = MakeTempDir("signal");
  const std::string outFile = dir + "out.txt", errFile = dir + "err.txt";
  // The empty file must exist beforehand, because the child opens it without O_CREAT and the
  // parent then opens it for reading.
  WriteFile(outFile, "");
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_APPEND, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  RunResult r;
  if (rc != 0) return r;
  // This separate descriptor keeps its own offset, so each readShown call takes only the bytes
  // appended since the previous call.
  const int shown = open(outFile.c_str(), O_RDONLY | O_CLOEXEC);
  auto readShown = [&] {
    char buf[65536];
    for (ssize_t got; shown >= 0 && (got = read(shown, buf, sizeof buf)) > 0;)
      r.out.append(buf, static_cast<size_t>(got));
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  for (;;) {
    readShown();
    // The exit check comes before now, so a program that has already ended is reaped and never
    // signalled.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (now(r.out) || std::chrono::steady_clock::now() > deadline) {
      kill(pid, signal);
      waitpid(pid, &status, 0);
      break;
    }
    // Each round reads, checks for exit, asks now and then sleeps 200 µs, until the program ends
    // or is signalled.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // A last read collects output written between the previous read and the exit. Standard error is
  // read only at the end, in full.
  readShown();
  if (shown >= 0) close(shown);
  r.exitCode = ExitStatusOf(status);
  r.err = ReadFile(errFile);
  return r;
}

RunResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                        const std::string& prompt, const std::string& reply) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int master = -1;
  // forkpty gives the child the pseudo-terminal as its standard input, output and error. If execv
  // fails, the child exits with 127.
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
    // The 100 ms timeout keeps the prompt and deadline checks running even when nothing arrives.
    if (poll(&p, 1, 100) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // the program has ended (EIO)
      shown.append(buf, static_cast<size_t>(n));
    }
    if (!typed && shown.find(prompt) != std::string::npos) {
      // "\r" is what the Enter key sends on a terminal.
      const std::string line = reply + "\r";
      // typed stays false after a short write, so the reply is written again on a later round
      // while the prompt is still shown.
      typed = write(master, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    // Past the deadline, SIGKILL is sent on every round until the read fails and the loop ends.
    if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = ExitStatusOf(status);
  // The terminal ends its lines with "\r\n", and they are normalised to "\n".
  r.out = vx::ReplaceAll(shown, "\r\n", "\n");
  return r;
}

}  // namespace vxtest
