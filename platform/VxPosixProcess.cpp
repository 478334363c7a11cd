// Starting programs (posix_spawn, working folder = the program's folder),
// waiting for them while pumping messages, documents and the session restart.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sstream>

#include "platform/VxPosixEnv.h"
#include "platform/VxPosixPlatform.h"

extern char** environ;

namespace vx {

namespace {

// Accepts only a regular file, so a folder with execute bits is refused, and only when access,
// which checks the real user and group ids, grants execute permission.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Full path of the program to start: a name without "/" is searched in PATH,
// a relative path is taken from the current folder. "" when not executable.
std::string ResolveProgram(const std::string& program) {
  if (program.empty()) return "";
  // A bare name is tried in each PATH folder in order, and an empty entry means the current
  // folder. A hit is resolved again because it now holds a slash, which makes a relative entry
  // absolute: with PATH ".:/usr/bin" and cwd /home/u, "tool" becomes "/home/u/./tool".
  if (program.find('/') == std::string::npos) {
    std::string path = EnvValue("PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      std::string candidate = WithSlash(dir.empty() ? std::string(".") : dir) + program;
      if (IsExecutableFile(candidate)) return ResolveProgram(candidate);
    }
    return "";
  }
  std::string full = program;
  if (full[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return "";
    full = WithSlash(cwd) + full;
  }
  return IsExecutableFile(full) ? full : "";
}

}  // namespace

pid_t VxPosixPlatform::Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::string full = ResolveProgram(program);
  if (full.empty()) return -1;
  // The child's working folder is the resolved program's folder with its slash kept:
  // "/opt/vx/bin/tool" gives "/opt/vx/bin/". argv[0] stays the program as the caller spelled it.
  std::string folder = full.substr(0, full.rfind('/') + 1);
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change happens in the child before exec, so this process keeps its own current
  // folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The started program gets default signal handling and an empty mask,
  // whatever this process ignores or blocks.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Only the signals in this set are reset to default handling in the child.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn reports failure through its return value, not errno, and every failure reaches the
  // caller as -1.
  int rc = posix_spawn(&pid, full.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void VxPosixPlatform::ReapFinished() {
  std::lock_guard<std::mutex> lock(childrenMutex_);
  // A child leaves the list once it is reaped here or is no longer our child (ECHILD). Running
  // children stay for a later call.
  std::erase_if(unwaited_, [](pid_t pid) {
    int status;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

int VxPosixPlatform::Execute(const std::string& program, const std::vector<std::string>& args,
                             bool wait, const std::function<bool()>& pump, int* exitCode) {
  ReapFinished();
  pid_t pid = Spawn(program, args);
  if (pid < 0) return -1;
  // Polls every 20 ms instead of blocking, so pump can run while the child lives. When pump
  // returns false the wait ends and the child is left to ReapFinished.
  while (wait) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      // A signal death is reported the way shells do it, 128 plus the signal number, so SIGKILL
      // (9) gives 137.
      if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return 0;
    }
    if (r < 0 && errno != EINTR) return 0;  // reaped elsewhere: nothing more to know
    if (r == 0 && pump && !pump()) break;   // the caller stops waiting
    Sleep(20);
  }
  std::lock_guard<std::mutex> lock(childrenMutex_);
  unwaited_.push_back(pid);
  return 0;
}

bool VxPosixPlatform::OpenDocument(const std::string& target) {
  // True only means xdg-open was started. Its own result is never waited for.
  return Execute("xdg-open", {target}, false, nullptr) == 0;
}

bool VxPosixPlatform::RestartSession() {
  std::string command = EnvValue("VX_REBOOT_COMMAND");
  if (command.empty()) command = "systemctl reboot";
  // Split on whitespace with no quoting: "systemctl reboot" runs systemctl with the single
  // argument reboot.
  std::istringstream words(command);
  std::vector<std::string> parts;
  for (std::string w; words >> w;) parts.push_back(w);
  if (parts.empty()) return false;
  std::string program = parts.front();
  parts.erase(parts.begin());
  int exitCode = -1;
  // exitCode starts at -1, so a child that ends without being reaped here, as on the ECHILD path
  // of Execute, counts as failure.
  return Execute(program, parts, true, nullptr, &exitCode) == 0 && exitCode == 0;
}

}  // namespace vx
