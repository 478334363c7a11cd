// setup-cli on a bench, for the end-to-end tests: an installed program at
// 05.10 with a copy of setup-cli beside its configuration, the packs that move
// it on, and how a run ended.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/VxPlatform.h"
#include "support/VxPacks.h"
#include "support/VxSandbox.h"

namespace vxtest {

// What the console shows when 05.10 was updated to 05.12.
extern const std::string kCliUpdated;

// A program code of this test process, so that parallel tests never share the mutex.
std::string TestAppCode();

// The last line of a program's output ("" when it showed nothing).
std::string LastLine(const std::string& out);

// The run ended with this exit status and result line, having shown text.
::testing::AssertionResult Ended(const RunResult& r, int exitCode, const std::string& result,
                                 const std::string& text);

// The program of WriteInstalledProgram, the pack password in the company
// settings and setup-cli with its configuration; iniTail ends the
// configuration's [Info] section.
struct CliInstalled {
  std::string root;
  std::string server = root + "server/";
  std::string client = root + "client/";
  std::string code = TestAppCode();
  std::string exe = root + "setup-cli";

  CliInstalled(const std::string& rootName, const std::string& password,
               const std::string& iniTail = "");
  std::string LogPath() const {
    return root + "setup-cli_" + vx::Platform().MachineName() + ".log";
  }
  std::string Log() const { return ReadFile(LogPath()); }
  // The program as it was installed: nothing was changed.
  void ExpectUnchanged() const;
  std::string PackName(const std::string& version) const;
  // The start-up parameters of an installation at 05.10, then the options.
  std::vector<std::string> Args(const std::string& connection,
                                const std::vector<std::string>& options) const;
};

}  // namespace vxtest
