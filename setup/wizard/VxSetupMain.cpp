// The program entry of setup: the application object, the exception hook,
// start-up, then the wizard window and its message loop.
#include "wizard/VxSetupMain.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <iostream>

#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "engine/uVxProcessMaster.h"
#include "platform/VxPlatform.h"
#include "startup/Setup.h"
#include "startup/uGlobals.h"
#include "startup/uVxExceptionHook.h"
#include "startup/uVxRunEnd.h"
#include "wizard/VxQtApplication.h"
#include "wizard/VxQtMessageBox.h"
#include "wizard/frmVxSetupForm.h"
#include "wizard/frmVxVariableList.h"

namespace vx {

namespace {

// The folder dialog of the window program.
void InstallQtFolderDialog(TVxQtApplication& app) {
  Platform().SetFolderDialog(
      [&app](const std::string& start, const std::string& title, bool& confirmed) {
        const QString chosen = QFileDialog::getExistingDirectory(
            app.MainWidget(), QString::fromStdString(title), QString::fromStdString(start),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        confirmed = !chosen.isEmpty();
        return std::optional<std::string>(confirmed ? chosen.toStdString() : start);
      });
}

}  // namespace

int RunSetup(int argc, char** argv) {
  // Without a display the toolkit would abort: say so, and where to turn.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::cerr << "No hay ninguna pantalla disponible (DISPLAY). Para actualizar desde una "
                 "consola, use setup-cli con los mismos parámetros.\n";
    return kExitStartupFailed;
  }
  QApplication qt(argc, argv);  // takes the toolkit's own options out of argv
  QApplication::setQuitOnLastWindowClosed(false);
  TVxQtApplication app(std::vector<std::string>(argv, argv + argc), Platform().ExecutablePath());
  TVxGlobalExceptionObjet hook(&app);
  QPointer<TVxSetupForm> window;
  TVxQtPresenter presenter([&app] { return app.MainWidget(); },
                           [&window] {
                             if (window) window->RestoreFromTray();
                           });
  SetMessagePresenter(&presenter);
  InstallQtFolderDialog(app);

  int code = kExitStartupFailed;
  try {
    if (LoadStartupParams(&app)) {
      TVxSetupForm form(ProcessMaster.get(), &app);
      window = &form;
      ProcessMaster->SetVariableListViewer(
          [&form](TVxValidatorMaster& validator) { TfrmVariableList::ShowFor(validator, &form); });
      QObject::connect(&form, &TVxSetupForm::Closed, &qt, &QCoreApplication::quit,
                       Qt::QueuedConnection);
      form.show();
      if (!app.Terminated()) qt.exec();
      code = form.RunFinished() ? ExitStatusOf(form.RunResult()) : kExitError;
      QApplication::closeAllWindows();
      ProcessMaster->SetVariableListViewer(nullptr);
    } else {
      code = kExitQuiet;
      if (!QuietEndReason.empty()) std::cerr << QuietEndReason << "\n";
    }
  } catch (...) {
    // The box keeps the generic text; the reason goes to standard error.
    hook.HandleException(nullptr, std::current_exception());
    std::cerr << StartupFailureReason(std::current_exception()) << "\n";
    code = kExitStartupFailed;
  }
  ProcessMaster.reset();
  ReleaseProcessState();
  SetMessagePresenter(nullptr);
  return code;
}

}  // namespace vx
