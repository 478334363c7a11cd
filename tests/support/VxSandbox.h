// Test support: a scratch folder per test process with every VX_* location
// pointed into it, small file helpers, and running our own binaries.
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
std::string ReadFile(const std::string& path);                        // "" when missing
bool Exists(const std::string& path);

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a program with arguments, extra environment and standard input (not a terminal).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& input = "", const std::string& workdir = "");

// Path of one of our binaries in build/bin.
std::string BinPath(const std::string& name);

}  // namespace vxtest
