// Screenshots of the update program's window for the demo and the README: the
// real window on the real engine, on an installation prepared by the demo,
// taken from the X server (run it under xvfb-run) while a tour drives it as a
// person would: the question panel answered with a folder of packs, the
// progress panel with its history while a pack is applied, a message box
// (Cancel, then "No"), the end panel, the code-entry panel, the variable list.
// Usage: wizard-shots <out folder> <packs folder> <updater path> <parameters...>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>
#include <memory>

#include "common/VxMessageBox.h"
#include "engine/uVxProcessMaster.h"
#include "startup/Setup.h"
#include "startup/uGlobals.h"
#include "support/VxWizardKit.h"
#include "wizard/VxQtApplication.h"
#include "wizard/VxQtMessageBox.h"
#include "wizard/frmVxSetupForm.h"
#include "wizard/frmVxVariableList.h"

using namespace vx;
using vxtest::When;

namespace {

std::string outDir;
std::vector<std::string> written;

// Lets the window paint, then reads it back from the X server.
void Shot(QWidget* window, const std::string& name) {
  window->repaint();
  QTest::qWait(150);
  const QPixmap picture = window->screen()->grabWindow(window->winId());
  const std::string path = outDir + name + ".png";
  if (picture.isNull() || !picture.save(QString::fromStdString(path), "PNG")) {
    std::cerr << "no se pudo guardar " << path << "\n";
    return;
  }
  written.push_back(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  if (argc < 5) {
    std::cerr << "usage: wizard-shots <out folder> <packs folder> <updater path> <parameters...>\n";
    return 2;
  }
  outDir = std::string(argv[1]) + "/";
  const std::string packs = argv[2];
  std::vector<std::string> params(argv + 3, argv + argc);
  TVxSetupForm::SetStartDelay(300);
  TVxQtApplication app(params, params[0]);
  std::unique_ptr<TVxSetupForm> form;
  TVxQtPresenter presenter([&] { return form.get(); },
                           [&] {
                             if (form) form->RestoreFromTray();
                           });
  SetMessagePresenter(&presenter);
  try {
    if (!LoadStartupParams(&app)) return 4;
  } catch (const EVxStartupError& e) {
    std::cerr << e.Detail() << "\n";
    return 3;
  }
  form = std::make_unique<TVxSetupForm>(ProcessMaster.get(), &app);
  TVxSetupForm& w = *form;
  auto* history = w.findChild<QPlainTextEdit*>("mAccionHist");
  auto* action = w.findChild<QLabel*>("lblAccion");

  // 1. Where to get the updates from: a folder of packs.
  When(
      &w, [&] { return w.CurrentMode() == pmQuestion; },
      [&] {
        auto* folder = w.findChild<QLineEdit*>("edtDiscoPre");
        folder->selectAll();
        QTest::keyClicks(folder, QString::fromStdString(packs));
        Shot(&w, "1-pregunta");
        w.findChild<QPushButton*>("btnSiguiente")->click();
      });
  // 2. A pack being applied, with the history shown; 3. Cancel asks first.
  When(
      &w, [&] { return action->text().startsWith("Copiando"); },
      [&] {
        if (history->isHidden()) w.acDetallesExecute();
        Shot(&w, "2-progreso");
        TVxQtPresenter::SetOpenedHook([&](QMessageBox& box) {
          Shot(&box, "3-mensaje");
          for (QAbstractButton* b : box.buttons())
            if (b->text() == "No") b->click();
        });
        w.findChild<QPushButton*>("btnCancelar")->click();
        TVxQtPresenter::SetOpenedHook(nullptr);
      });
  // 4. The end; 5. the code-entry panel; 6. the variable list.
  When(
      &w, [&] { return w.RunFinished() && w.CurrentMode() == pmEnd; },
      [&] {
        Shot(&w, "4-final");
        ProcessMaster->SetVariable("lblErrCod", "");
        w.SetMode(pmCode);
        Shot(&w, "5-codigo");
        w.SetMode(pmEnd);
        TfrmVariableList list(&w);
        list.SetValidator(ProcessMaster->ValidatorMaster());
        list.show();
        QTest::qWait(100);
        Shot(&list, "6-variables");
        list.close();
        w.findChild<QCheckBox*>("chkStartApplication")->setChecked(false);
        w.acFinalizarExecute();
      });
  QObject::connect(&w, &TVxSetupForm::Closed, &qt, &QCoreApplication::quit, Qt::QueuedConnection);
  QTimer::singleShot(120000, &qt, [&] {
    std::cerr << "the tour did not end\n";
    app.Terminate();
  });
  w.show();
  qt.exec();
  const int result = w.RunResult();
  form.reset();
  ProcessMaster.reset();
  ReleaseProcessState();
  SetMessagePresenter(nullptr);
  for (const std::string& path : written) std::cout << path << "\n";
  return written.size() == 6 && result >= 0 ? 0 : 1;
}
