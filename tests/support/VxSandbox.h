// Test support: a scratch folder per test process with every VX_* location
// pointed into it, small file helpers, and running programs (our own binaries,
// the project's tools, and programs driven by a signal or on a terminal).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vxtest {

// Root of this process's sandbox (created by the test main), ending with "/".
const std::string& SandboxRoot();

// A fresh folder under the sandbox, ending with "/".
std::string MakeTempDir(const std::string& hint = "t");

void WriteFile(const std::string& path, const std::string& content);  // creates folders
// Writes path afresh (an older file is removed first, read-only or not) with
// exactly these permission bits.
void WriteFileMode(const std::string& path, const std::string& content, unsigned mode);
std::string ReadFile(const std::string& path);  // "" when missing
bool Exists(const std::string& path);
// Permission bits of path (07777 mask); 0 when missing.
unsigned ModeOf(const std::string& path);

// A folder tree as it is on disk, to compare whole installations: every file
// and folder by its path relative to the root ("/" between names), a file with
// its content, each with its permission bits.
struct TEntry {
  bool folder = false;
  std::string content;
  unsigned mode = 0;
  bool operator==(const TEntry&) const = default;
};
using TTree = std::map<std::string, TEntry>;

// Every file and folder under root, except the paths in skip (relative to
// root) and what lies under them.
TTree Snapshot(const std::string& root, const std::vector<std::string>& skip = {});

// The paths where two trees differ, a line each, for a readable failure ("" when
// they are equal).
std::string Differences(const TTree& expected, const TTree& actual);

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a program with arguments, extra environment and standard input (not a terminal).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& input = "", const std::string& workdir = "");

// Runs a program without a terminal and, once its standard output shows
// marker, sends it signal (as Ctrl+C or a service stop would).
RunResult RunAndSignal(const std::string& program, const std::vector<std::string>& args,
                       const std::string& marker, int signal);

// Runs a program without a terminal and sends it signal as soon as now says
// so; now is asked, with what the program has shown so far, every fifth of a
// millisecond while it runs (30 s at most). A program that ends first gets no
// signal. A signalled program's exit status is 128 + the signal.
RunResult RunAndSignalWhen(const std::string& program, const std::vector<std::string>& args,
                           const std::function<bool(const std::string& shown)>& now, int signal);

// Runs a program on a terminal of its own (a pseudo-terminal): once the
// terminal shows prompt, a person types reply and Enter. out is all the
// terminal showed, line ends as "\n".
RunResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                        const std::string& prompt, const std::string& reply);

// Path of one of our binaries in build/bin.
std::string BinPath(const std::string& name);
// Path of one of the libraries the tests load (tests/fixtures, built into build/lib/fixtures).
std::string FixturePath(const std::string& name);
// Path of one of the project's tools (tools/<name> in the source tree).
std::string ToolPath(const std::string& name);

}  // namespace vxtest
