// What happens when a run has ended, for every front end: which command to
// offer or start, whether the system must restart, and the command line
// completed with the runtime key. The window does it when it closes; the
// console when the run ends.
#pragma once
#include <string>
#include <vector>

namespace vx {

class TProcessMasterCommInterface;

struct TVxEndPlan {
  bool offerStart = false;     // the end page offers to start the program
  bool rebootOnClose = false;  // the system must restart
  bool closeSilently = false;  // no end page ("[CLOSE]" in the single-program mode)
  std::string command;         // command line to run at the end
};

// The plan for a result code, from the working mode and CommandToRunOnExit.
TVxEndPlan PlanEnd(int result, TProcessMasterCommInterface& engine);

// The command to run at close: the command line followed by the runtime key
// (variable "vdfkey") when there is one, broken into the program and its
// arguments (double quotes group).
struct TVxCloseCommand {
  std::string commandLine;  // as written to the run-at-restart entry
  std::string program;      // first word, still quoted as it was written
  std::string arguments;    // the other words joined by single blanks
  bool Empty() const { return program.empty(); }
};
TVxCloseCommand CloseCommand(const std::string& commandOnExit, TProcessMasterCommInterface& engine);

// The end page's message: lblMsgFin, then LastText (trimmed) after one empty
// line; runs of three or more line breaks become two, and the whole is trimmed.
std::string EndPanelText(const std::string& msgFin, const std::string& lastText);
// Runs of three or more "\r" become two.
std::string ReduceLineBreaks(const std::string& text);

// Exit status of both programs: 0 for results 0 and above, 1 cancelled,
// 2 error; 3 when start-up failed, 4 when it ended quietly.
int ExitStatusOf(int result);
enum : int { kExitError = 2, kExitStartupFailed = 3, kExitQuiet = 4 };

// Starts the command without waiting; false when it could not be started.
bool StartCloseCommand(const TVxCloseCommand& command);
// Before a restart: the command is run once at the next logon, under the name
// of variable "appcode". False when the entry could not be written.
bool ScheduleAfterRestart(const TVxCloseCommand& command, TProcessMasterCommInterface& engine);

}  // namespace vx
