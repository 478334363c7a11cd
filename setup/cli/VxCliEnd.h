// What setup-cli does when a run has ended, as the wizard does when its window
// closes: which command to offer or start, whether a restart is needed, and
// the exit status of the program.
#pragma once
#include <string>

#include "cli/VxCliOptions.h"

namespace vx {

class TProcessMasterCommInterface;
class TVxConsole;

struct TVxEndPlan {
  bool offerStart = false;     // the end page offers to start the program
  bool rebootOnClose = false;  // the system must restart
  bool closeSilently = false;  // no end page ("[CLOSE]" in the single-program mode)
  std::string command;         // command line to run at the end
};

// The plan for a result code, from the working mode and CommandToRunOnExit.
TVxEndPlan PlanEnd(int result, TProcessMasterCommInterface& engine);
// Starts the command (with --start), or restarts (with --allow-reboot);
// otherwise prints what would happen. False when what was asked for failed
// (the program could not be started, the restart was refused).
bool CloseAfterRun(const TVxEndPlan& plan, TProcessMasterCommInterface& engine, TVxConsole& console,
                   const TVxCliOptions& options);
// Exit status: 0 for results 0 and above, 1 cancelled, 2 error.
int CliExitCode(int result);

enum : int { kExitError = 2, kExitStartupFailed = 3, kExitQuiet = 4 };

// The last line of every run on standard output.
std::string ResultLine(int result);

}  // namespace vx
