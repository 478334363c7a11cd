// End of a setup-cli run.
#include "cli/VxCliEnd.h"

#include "cli/VxConsole.h"
#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxCommandLine.h"
#include "startup/uGlobals.h"
#include "startup/uVxRunAtRestart.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {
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
      if (!(result & 8)) {
        plan.offerStart = true;
        plan.rebootOnClose = (result & 1) != 0;
      }
      plan.command = VarOr(engine, kVarCommandToRunOnExit, "");
    }
    return plan;
  }
  if (WorkingMode == wmSingleProgram && CloseAfterUpdate && result >= 0) {
    plan.closeSilently = true;
    return plan;
  }
  if (WorkingMode == wmSingleProgram && result >= 0) {
    plan.command = VarOr(engine, kVarCommandToRunOnExit, plan.command);
    if (plan.command.find(kAppNotFound) != std::string::npos) plan.command.clear();
    plan.offerStart = !plan.command.empty();
  }
  return plan;
}

bool CloseAfterRun(const TVxEndPlan& plan, TProcessMasterCommInterface& engine, TVxConsole& console,
                   const TVxCliOptions& options) {
  std::string command = Trim(plan.command);
  if (!command.empty()) {
    const std::string key = VarOr(engine, kVarVdfKey, "");
    if (!key.empty()) command += " " + key;
  }
  const std::vector<std::string> words = engine.SplitCommandLine(command);
  std::string args;
  for (size_t i = 1; i < words.size(); ++i) args += (i > 1 ? " " : "") + words[i];

  if (plan.rebootOnClose) {
    if (!options.allowReboot) {
      console.Line("Es necesario reiniciar el sistema (use --allow-reboot para reiniciarlo).");
      if (!words.empty()) console.Line("Programa a iniciar después: " + command);
      return true;
    }
    bool done = true;
    if (!words.empty() && !WriteRunAtRestart(VarOr(engine, kVarAppCode, "setup"), command)) {
      console.ErrorLine("No se ha podido programar el inicio de " + command + " tras el reinicio.");
      done = false;
    }
    console.Line("Reiniciando el sistema...");
    if (!RestartWindows()) {
      console.ErrorLine("No se ha podido reiniciar el sistema.");
      done = false;
    }
    return done;
  }
  if (words.empty()) return true;
  if (!options.start) {
    console.Line("Programa a iniciar (use --start para iniciarlo): " + command);
    return true;
  }
  console.Line("Iniciando: " + command);
  if (ExecuteAndWait(words[0], args, false) == 0) return true;
  console.ErrorLine("No se ha podido iniciar " + UnquoteWord(words[0]) + ".");
  return false;
}

int CliExitCode(int result) {
  if (result >= 0) return 0;
  return result == rcCancelled ? 1 : kExitError;
}

std::string ResultLine(int result) { return "Result: " + std::to_string(result); }

}  // namespace vx
