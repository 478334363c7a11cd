// What setup-cli does when a run has ended (the plan is the window's, see
// startup/uVxRunEnd.h): start the command or restart only when asked to by
// an option, and the exit status of the program.
#pragma once
#include <string>

#include "cli/VxCliOptions.h"
#include "startup/uVxRunEnd.h"

namespace vx {

class TProcessMasterCommInterface;
class TVxConsole;
// Starts the command (with --start), or restarts (with --allow-reboot);
// otherwise prints what would happen. False when what was asked for failed
// (the program could not be started, the restart was refused).
bool CloseAfterRun(const TVxEndPlan& plan, TProcessMasterCommInterface& engine, TVxConsole& console,
                   const TVxCliOptions& options);
// Exit status: 0 for results 0 and above, 1 cancelled, 2 error.
inline int CliExitCode(int result) { return ExitStatusOf(result); }

// The last line of every run on standard output.
std::string ResultLine(int result);

}  // namespace vx
