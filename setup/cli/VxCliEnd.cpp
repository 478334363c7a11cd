// End of a setup-cli run.
#include "cli/VxCliEnd.h"

#include "cli/VxConsole.h"
#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxCommandLine.h"
#include "startup/uGlobals.h"

namespace vx {

bool CloseAfterRun(const TVxEndPlan& plan, TProcessMasterCommInterface& engine, TVxConsole& console,
                   const TVxCliOptions& options) {
  // The command is resolved once. It serves both the restart scheduling and the direct start.
  const TVxCloseCommand command = CloseCommand(plan.command, engine);
  if (plan.rebootOnClose) {
    // Without --allow-reboot nothing is restarted or started. Only the message is printed, and the
    // run counts as done.
    if (!options.allowReboot) {
      console.Line("Es necesario reiniciar el sistema (use --allow-reboot para reiniciarlo).");
      if (!command.Empty()) console.Line("Programa a iniciar después: " + command.commandLine);
      return true;
    }
    // The restart is attempted even when scheduling failed. done is false if either step failed.
    bool done = true;
    if (!ScheduleAfterRestart(command, engine)) {
      console.ErrorLine("No se ha podido programar el inicio de " + command.commandLine +
                        " tras el reinicio.");
      done = false;
    }
    console.Line("Reiniciando el sistema...");
    if (!RestartWindows()) {
      console.ErrorLine("No se ha podido reiniciar el sistema.");
      done = false;
    }
    return done;
  }
  // With no command and no restart there is nothing to do.
  if (command.Empty()) return true;
  if (!options.start) {
    console.Line("Programa a iniciar (use --start para iniciarlo): " + command.commandLine);
    return true;
  }
  console.Line("Iniciando: " + command.commandLine);
  if (StartCloseCommand(command)) return true;
  console.ErrorLine("No se ha podido iniciar " + UnquoteWord(command.program) + ".");
  return false;
}

// For example, rcError passed in prints its number, as in "Result: -2".
std::string ResultLine(int result) { return "Result: " + std::to_string(result); }

}  // namespace vx
