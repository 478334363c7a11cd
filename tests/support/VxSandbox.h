// Test support: a scratch folder per test process with every VX_* location
// pointed into it, small file helpers, and running programs (our own binaries,
// the project's tools, and programs driven by a signal or on a terminal).
#pragma once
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
