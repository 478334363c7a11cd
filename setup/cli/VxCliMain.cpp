// The program entry of setup-cli.
#include "cli/VxCliMain.h"

#include <unistd.h>

#include <iostream>

#include "cli/VxCliEnd.h"
#include "cli/VxCliOptions.h"
#include "cli/VxConsole.h"
#include "cli/VxConsoleApp.h"
#include "cli/VxConsoleForm.h"
#include "cli/VxConsolePresenter.h"
#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "engine/uVxProcessMaster.h"
#include "platform/VxPlatform.h"
#include "startup/Setup.h"
#include "startup/uGlobals.h"
#include "startup/uVxExceptionHook.h"

namespace vx {

namespace {

// The folder dialog of a terminal: the user types a folder.
void InstallConsoleFolderDialog(TVxConsole& console) {
  Platform().SetFolderDialog(
      [&console](const std::string& start, const std::string& title, bool& confirmed) {
        const auto reply = console.Ask(title + "\r[" + start + "]: ");
        confirmed = reply.has_value();
        return std::optional<std::string>(reply && !reply->empty() ? *reply : start);
      });
}

// One run of the engine, then the end page and the close behaviour.
int RunEngine(TVxConsole& console, TVxConsoleForm& form, const TVxCliOptions& options) {
  TVxProcessMaster& engine = *ProcessMaster;
  form.SetProcessMaster(&engine);
  engine.SetSetupFormComm(&form);
  form.SetMode(pmProgress);
  form.ShowAction("Leyendo configuración", akProcess);
  int result = rcError;
  try {
    result = engine.RunProcess();
  } catch (...) {
    console.ErrorLine(ErrorText(std::current_exception()));
    std::string answer;
    mBox(nullptr,
         "Se produjo un error grave durante el proceso.\rEl programa no puede continuar y se "
         "cerrará.",
         "AC", answer, "", "E");
    console.Line(ResultLine(rcError));
    return CliExitCode(rcError);
  }
  const TVxEndPlan plan = PlanEnd(result, engine);
  if (!plan.closeSilently) form.SetMode(pmEnd);
  const bool closed = CloseAfterRun(plan, engine, console, options);
  console.Line(ResultLine(result));
  const int code = CliExitCode(result);
  // The update may have gone well, but what was asked for at its end did not.
  return code == 0 && !closed ? kExitError : code;
}

}  // namespace

int RunSetupCli(int argc, char** argv) {
  const TVxCliArgs args = ParseCliArgs(std::vector<std::string>(argv, argv + argc));
  if (args.options.help) {
    std::cout << CliUsage();
    return 0;
  }
  if (!args.error.empty()) {
    std::cerr << args.error << "\n" << CliUsage();
    std::cout << ResultLine(rcError) << "\n";
    return kExitStartupFailed;
  }
  TVxConsole console(std::cin, std::cout, std::cerr, isatty(0) != 0, isatty(1) != 0);
  TVxConsolePresenter presenter(console);
  SetMessagePresenter(&presenter);
  if (console.Interactive()) InstallConsoleFolderDialog(console);

  TVxConsoleApplication app(args.params, Platform().ExecutablePath());
  TVxGlobalExceptionObjet hook(&app);
  TVxConsoleForm form(console, args.options);
  app.SetForm(&form);
  TVxConsoleApplication::InstallInterruptHandler();

  int code = kExitStartupFailed;
  try {
    if (LoadStartupParams(&app)) {
      code = RunEngine(console, form, args.options);
    } else {
      // Nothing was run: one line says why, then the result line.
      console.Line(QuietEndReason.empty() ? std::string("Terminado sin actualizar.")
                                          : QuietEndReason);
      console.Line(ResultLine(rcError));
      code = kExitQuiet;
    }
  } catch (...) {
    // The box keeps the generic text; the reason goes to standard error.
    hook.HandleException(nullptr, std::current_exception());
    console.ErrorLine(StartupFailureReason(std::current_exception()));
    console.Line(ResultLine(rcError));
    code = kExitStartupFailed;
  }
  ProcessMaster.reset();
  ReleaseProcessState();
  SetMessagePresenter(nullptr);
  return code;
}

}  // namespace vx
