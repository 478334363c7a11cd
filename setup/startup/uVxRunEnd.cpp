// End of a run, shared by the window and the console.
#include "startup/uVxRunEnd.h"

#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "startup/uGlobals.h"
#include "startup/uVxRunAtRestart.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {
// Any exception from GetVariable gives the default, so a missing variable never stops the end of a
// run.
std::string VarOr(TProcessMasterCommInterface& engine, const std::string& name,
                  const std::string& def) {
  std::string value;
  try {
    engine.GetVariable(name, value);
  } catch (...) {
    return def;
  }
  return value;
}
}  // namespace

TVxEndPlan PlanEnd(int result, TProcessMasterCommInterface& engine) {
  TVxEndPlan plan;
  if (WorkingMode == wmNormal) {
    if (result == rcCancelled || result == rcCurrent) {
      plan.offerStart = true;
      plan.command = VarOr(engine, kVarCommandToRunOnExit, "");
    } else if (result >= 1 && result <= 99999) {
      // Bit 8 of the result withholds the start offer and bit 1 asks for a restart: 3 offers the
      // start and restarts, 9 does neither, yet the command is read in both cases.
      if (!(result & 8)) {
        plan.offerStart = true;
        plan.rebootOnClose = (result & 1) != 0;
      }
      plan.command = VarOr(engine, kVarCommandToRunOnExit, "");
    }
    return plan;
  }
  // When the program is set to close after the update, no command is read at all.
  if (WorkingMode == wmSingleProgram && CloseAfterUpdate && result >= 0) {
    plan.closeSilently = true;
    return plan;
  }
  if (WorkingMode == wmSingleProgram && result >= 0) {
    plan.command = VarOr(engine, kVarCommandToRunOnExit, plan.command);
    // A command holding the kAppNotFound marker is dropped, and then nothing is offered.
    if (plan.command.find(kAppNotFound) != std::string::npos) plan.command.clear();
    plan.offerStart = !plan.command.empty();
  }
  return plan;
}

TVxCloseCommand CloseCommand(const std::string& commandOnExit,
                             TProcessMasterCommInterface& engine) {
  TVxCloseCommand close;
  close.commandLine = Trim(commandOnExit);
  if (close.commandLine.empty()) return close;
  const std::string key = VarOr(engine, kVarVdfKey, "");
  if (!key.empty()) close.commandLine += " " + key;
  const std::vector<std::string> words = engine.SplitCommandLine(close.commandLine);
  if (words.empty()) return close;
  close.program = words[0];
  // Arguments are joined by single blanks, whatever spacing the original line had.
  for (size_t i = 1; i < words.size(); ++i) close.arguments += (i > 1 ? " " : "") + words[i];
  return close;
}

std::string ReduceLineBreaks(const std::string& text) {
  std::string reduced;
  size_t run = 0;
  for (char c : text) {
    // Only consecutive "\r" count; any other character, "\n" included, resets the run, so
    // "a\r\r\r\rb" becomes "a\r\rb".
    run = c == '\r' ? run + 1 : 0;
    if (run <= 2) reduced += c;
  }
  return reduced;
}

std::string EndPanelText(const std::string& msgFin, const std::string& lastText) {
  const std::string t = Trim(lastText);
  return Trim(ReduceLineBreaks(msgFin + (t.empty() ? std::string() : "\r\r" + t)));
}

int ExitStatusOf(int result) {
  if (result >= 0) return 0;
  // Every negative result other than rcCancelled maps to kExitError.
  return result == rcCancelled ? 1 : kExitError;
}

bool StartCloseCommand(const TVxCloseCommand& command) {
  return !command.Empty() && ExecuteAndWait(command.program, command.arguments, false) == 0;
}

bool ScheduleAfterRestart(const TVxCloseCommand& command, TProcessMasterCommInterface& engine) {
  // With nothing to run there is nothing to schedule, which counts as success; the entry name
  // falls back to "setup" when appcode cannot be read.
  if (command.Empty()) return true;
  return WriteRunAtRestart(VarOr(engine, kVarAppCode, "setup"), command.commandLine);
}

}  // namespace vx
