// What the benchmarks share: their scratch folder, and running another
// program with its exit status, wall time and peak memory.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace vxbench {

// The scratch folder, ending with "/": the one named on the command line
// (created when missing), else a new one under $TMPDIR or /tmp whose name
// begins with hint. owned tells whether it was made here, to be removed at
// the end. "" when no folder could be made.
inline std::string ScratchFolder(const char* named, const std::string& hint, bool& owned) {
  std::string scratch;
  owned = !(named && *named);
  if (!owned) {
    scratch = named;
    std::filesystem::create_directories(scratch);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + hint + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    scratch = pattern;
  }
  if (!scratch.ends_with('/')) scratch += '/';
  return scratch;
}

struct ChildRun {
  int status = -1;  // exit status; -1 when it could not start or did not exit
  long peakKiB = -1;
  double seconds = 0;
};

// Runs args (the program is looked up on PATH) in workdir; output, when given,
// receives its standard output and error.
inline ChildRun Spawn(const std::vector<std::string>& args, const std::string& workdir = "",
                      const std::string& output = "") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workdir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  struct rusage usage = {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

}  // namespace vxbench
