// The update program's window on a real engine and a real installation: a
// whole update driven by clicks, cancelling, closing, the progress panel's
// history and status line, the end panel, the tray, the keyboard and the
// window's placement.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "common/VxText.h"
#include "engine/uVxProcessMaster.h"
#include "startup/Setup.h"
#include "startup/uGlobals.h"
#include "support/VxCliRun.h"
#include "support/VxEngineRun.h"
#include "support/VxInstallation.h"
#include "support/VxTestPlatform.h"
#include "support/VxWizardKit.h"
#include "validator/uVxValidatorMaster.h"
#include "wizard/VxQtApplication.h"
#include "wizard/frmVxSetupForm.h"

using namespace vx;
using namespace vxtest;

namespace {

// The same password is given to the installation and to every pack MakePack builds, so the packs
// can be opened.
const char* const kPassword = "Gui-Pack-Pass-000003";

// An installed program at 05.10 whose updater is the window, with a folder of
// packs beside it. The program started at the end writes its arguments.
class WizardTest : public ::testing::Test {
 protected:
  // The 20 ms start delay is replaced in Open according to whether the run should start.
  void SetUp() override {
    QtApp();
    ResetGlobals();
    TVxSetupForm::SetStartDelay(20);
    SetMessagePresenter(&presenter);
  }
  // The form goes first, since it holds the engine. The restart command is set back because one
  // test points it at its own script.
  void TearDown() override {
    form.reset();
    ResetGlobals();
    SetMessagePresenter(nullptr);
    setenv("VX_REBOOT_COMMAND", "true", 1);  // as the test main sets it
  }

  // The window on an installation started with this connection; with run,
  // the run starts once the window is shown (and the test's steps happen
  // inside it, see When).
  void Open(bool run = true, const std::string& connection = "[ASKUSER]",
            const std::string& iniTail = "") {
    // Without run, the delay is an hour, so the engine never starts during the test and the panels
    // are driven directly.
    TVxSetupForm::SetStartDelay(run ? 20 : 3600 * 1000);
    inst = std::make_unique<CliInstalled>("wizard", kPassword, iniTail);
    const std::string ini = inst->root + "setup-cli.ini";
    // The program started at the end is switched to the start script, which writes its arguments
    // to started.txt beside itself. That lets the tests see whether it ran and with what command
    // line.
    WriteFile(ini,
              ReplaceAll(ReadFile(ini), "exefile=<ServerDir>prog", "exefile=<ServerDir>start"));
    WriteFileMode(inst->server + "start",
                  "#!/bin/sh\necho \"$*\" > \"$(dirname \"$0\")/started.txt\"\n", 0755);
    std::vector<std::string> params = {inst->exe};
    // The installation's arguments for the given connection follow the program path, as on a real
    // command line.
    for (const std::string& a : inst->Args(connection, {})) params.push_back(a);
    app = std::make_unique<TVxQtApplication>(params, inst->exe);
    ASSERT_TRUE(LoadStartupParams(app.get()));
    form = std::make_unique<TVxSetupForm>(ProcessMaster.get(), app.get());
    // SetMode reads these variables and throws when one is missing, so they are set empty for
    // tests that switch panels by hand.
    if (!run) PanelVariables();
  }
  // Builds a chain of packs, each moving from the previous version to the next. The default gives
  // 05.11 and 05.12, taking 05.10 up to 05.12. Packs(11) gives only 05.11.
  void Packs(int newest = 12) {
    for (int v = 11; v <= newest; ++v)
      MakePack(packs + inst->PackName("05." + std::to_string(v)),
               UpdatePackFiles("05." + std::to_string(v), "05." + std::to_string(v - 1)),
               kPassword);
  }
  template <class T>
  T* Get(const char* name) {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString Text(const char* label) { return Get<QLabel>(label)->text(); }
  // The lines of the history box (an empty box has none).
  std::vector<std::string> History() {
    const QString text = Get<QPlainTextEdit>("mAccionHist")->toPlainText();
    std::vector<std::string> lines;
    // Splitting an empty text would give one empty line, so an empty box returns no lines instead.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
    return lines;
  }
  // The variables the panels show, as the engine sets them before a question.
  void PanelVariables() {
    for (const char* name : {"lblMsgPre", "chkInternetPre", "chkDiscoPre", "edtDiscoPre",
                             "lblMsgFin", "LastText", "lblErrCod"})
      ProcessMaster->SetVariable(name, "");
  }
  bool WaitMode(int mode) {
    return WaitFor([&] { return form->CurrentMode() == mode; });
  }
  void When(std::function<bool()> moment, std::function<void()> step) {
    vxtest::When(form.get(), std::move(moment), std::move(step));
  }
  void WhenMode(int mode, std::function<void()> step) {
    When([this, mode] { return form->CurrentMode() == mode; }, std::move(step));
  }
  // The folder of packs typed over what the entry proposed.
  void TypeFolder() {
    auto* edit = Get<QLineEdit>("edtDiscoPre");
    // Focus and select-all make the typed folder replace the proposed one.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(packs));
  }
  // At the question panel the folder of packs is typed in.
  void AnswerFolder(bool copy) {
    // With copy ticked, the answer asks for the pack to be kept, and it ends up under
    // Update/UpdatePacks. Enter is not used here; the mouse clicks Siguiente.
    WhenMode(pmQuestion, [this, copy] {
      TypeFolder();
      Get<QCheckBox>("chkCopiar")->setChecked(copy);
      QTest::mouseClick(Get<QPushButton>("btnSiguiente"), Qt::LeftButton);
    });
  }
  bool WaitEnd() { return WaitForEndPanel(*form, *app); }

  // The platform is declared before the scope that installs it, so it is built first and destroyed
  // last.
  TestPlatform platform;
  TVxPlatformScope scope{&platform};
  TVxQtPresenter presenter{[this] { return form.get(); },
                           [this] {
                             // The form may not exist yet or may already be reset, so the restore
                             // hook checks it first.
                             if (form) form->RestoreFromTray();
                           }};
  std::unique_ptr<CliInstalled> inst;
  std::unique_ptr<TVxQtApplication> app;
  // Declared after app, so it is destroyed before the application it was built on.
  std::unique_ptr<TVxSetupForm> form;
  // The folder exists from fixture construction, so Packs and TypeFolder can use it at once.
  std::string packs = MakeTempDir("paquetes");
};

TEST_F(WizardTest, AWholeUpdateFromAFolderIsDrivenThroughTheWindow) {
  BoxAnswers boxes;
  Open();
  Packs();
  AnswerFolder(true);
  form->show();
  EXPECT_EQ(form->windowTitle().toStdString(), "Programa de actualización de Brevant Nóminas");
  // The whole run happens inside WaitEnd. The question step armed by AnswerFolder fires while it
  // waits.
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(form->RunResult(), rcUpdated);
  EXPECT_EQ(ReadFile(inst->server + "version.txt"), "05.12\r\n15/01/2025\r\n");
  EXPECT_TRUE(Exists(inst->server + "Update/UpdatePacks/" + inst->PackName("05.12")));
  EXPECT_NE(Text("lblMsgFin")
                .indexOf("El programa Nóminas se ha actualizado de la versión 05.10, "
                         "a la versión 05.12."),
            -1)
      << Text("lblMsgFin").toStdString();
  auto* start = Get<QCheckBox>("chkStartApplication");
  EXPECT_TRUE(start->isVisible());
  EXPECT_TRUE(start->isChecked());
  EXPECT_EQ(start->text().toStdString(), "Iniciar el programa Nóminas");
  auto* finish = Get<QPushButton>("btnCancelar");
  EXPECT_EQ(finish->text().toStdString(), "&Finalizar");
  EXPECT_TRUE(finish->isDefault());
  EXPECT_FALSE(Get<QPushButton>("btnSiguiente")->isVisible());
  // A clean update from a folder shows no message box at all.
  EXPECT_TRUE(boxes.shown.empty());
  // The history names every action of the run.
  const std::string history = Get<QPlainTextEdit>("mAccionHist")->toPlainText().toStdString();
  EXPECT_NE(history.find("[Leyendo configuración]"), std::string::npos) << history;
  // Finalizar with the start box ticked hides the window and starts the program. With no runtime
  // key it is called with no arguments, so echo writes only a newline.
  QTest::mouseClick(finish, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  ASSERT_TRUE(WaitFor([&] { return Exists(inst->server + "started.txt"); }, 10000));
  EXPECT_EQ(ReadFile(inst->server + "started.txt"), "\n");  // no runtime key
}

TEST_F(WizardTest, TheEndPanelOffersTheProgramOnlyWhenTheRunAllows) {
  struct Case {
    const char* name;
    bool ticked;
    bool started;
    std::string key;  // the runtime key, added to the command line
  };
  // Each case builds its own installation and window, and resets them at the end of the loop. The
  // runtime key, when set, is passed to the started program as its arguments.
  for (const Case& c :
       {Case{"start ticked", true, true, ""}, Case{"with a key", true, true, "-k 12"},
        Case{"start cleared", false, false, ""}}) {
    SCOPED_TRACE(c.name);
    Open();
    Packs(11);
    AnswerFolder(false);
    form->show();
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(form->RunResult(), rcUpdated);
    Get<QCheckBox>("chkStartApplication")->setChecked(c.ticked);
    // The key is set only after the run ends, right before Finalizar, so that is when it is read.
    ProcessMaster->SetVariable("vdfkey", c.key);
    form->acFinalizarExecute();
    EXPECT_FALSE(form->isVisible());
    if (c.started) {
      EXPECT_TRUE(WaitFor([&] { return Exists(inst->server + "started.txt"); }, 10000));
      EXPECT_EQ(ReadFile(inst->server + "started.txt"), c.key + "\n");
    } else {
      // With start cleared, the test waits a moment and then checks that the script never ran.
      QTest::qWait(300);
      EXPECT_FALSE(Exists(inst->server + "started.txt"));
    }
    form.reset();
    ResetGlobals();
  }
}

TEST_F(WizardTest, APackThatNeedsARestartRestartsWhenTheWindowClosesAndStartsTheProgramAfter) {
  // The restart command is replaced by a script that only writes a file, so the restart can be
  // observed without one taking place.
  const std::string rebooted = SandboxRoot() + "rebooted.txt";
  const std::string reboot = SandboxRoot() + "reboot.sh";
  WriteFileMode(reboot, "#!/bin/sh\necho restart > '" + rebooted + "'\n", 0755);
  setenv("VX_REBOOT_COMMAND", reboot.c_str(), 1);
  Open();
  // The client's file is replaced only at the next start of the system.
  TPackFiles files = UpdatePackFiles("05.11", "05.10");
  // The client copy carries <REBOOT>, so the run ends in the result that needs a restart.
  files["Info.ini"] = InfoIni(
      "05.11", "05.10",
      {"Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
       "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE> <REBOOT>", "ModVer="});
  MakePack(packs + inst->PackName("05.11"), files, kPassword);
  AnswerFolder(false);
  form->show();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(form->RunResult(), rcUpdatedReboot);
  EXPECT_TRUE(form->RebootOnClose());
  EXPECT_NE(Text("lblMsgFin").indexOf("Es necesario reiniciar el sistema"), -1)
      << Text("lblMsgFin").toStdString();
  form->acFinalizarExecute();
  EXPECT_FALSE(form->isVisible());
  // The file is read right away with no wait, so the restart command has finished by the time
  // Finalizar returns.
  EXPECT_EQ(ReadFile(rebooted), "restart\n");
  // The program starts once at the next logon: an autostart entry that
  // removes itself.
  bool entry = false;
  // Any entry in the autostart folder that names the start script counts. It is there instead of
  // starting the program now.
  for (const auto& e : std::filesystem::directory_iterator(SandboxRoot() + "autostart"))
    entry = entry || ReadFile(e.path().string()).find(inst->server + "start") != std::string::npos;
  EXPECT_TRUE(entry);
  EXPECT_FALSE(Exists(inst->server + "started.txt"));  // not now
}

TEST_F(WizardTest, CancellingAsksFirstThenTheEngineStopsAndTheEndPanelStays) {
  // The first question is answered No and the second Sí.
  BoxAnswers boxes({"No", "Sí"});
  Open();
  Packs();
  WhenMode(pmQuestion, [&] {
    // The window's close button during a run asks; "No" changes nothing.
    form->close();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "¿Seguro que desea salir y cancelar el proceso actual?");
    EXPECT_EQ(boxes.shown[0].buttons, (std::vector<std::string>{"Sí", "No"}));
    EXPECT_EQ(boxes.shown[0].defaultButton, "No");
    EXPECT_EQ(boxes.shown[0].escapeButton, "No");
    EXPECT_EQ(boxes.shown[0].caption, "Programa de actualización - Pregunta");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CurrentMode(), pmQuestion);
    // "Sí": the engine cancels, the window stays and shows the end panel.
    QTest::mouseClick(Get<QPushButton>("btnCancelar"), Qt::LeftButton);
  });
  form->show();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(form->RunResult(), rcCancelled);
  EXPECT_TRUE(form->isVisible());
  // The cancelled run leaves the installed version file unchanged.
  EXPECT_EQ(ReadFile(inst->server + "version.txt"), "05.10\r\n");
  EXPECT_TRUE(form->CloseAllowed());
  // Now the close button closes at once.
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(WizardTest, TheCloseButtonDoesNothingWhileCancelIsDisabled) {
  BoxAnswers boxes({"Sí"});
  Open(false);
  // With cancel disabled, the close button and Escape are both ignored without asking anything.
  form->EnableCancel(false);
  form->show();
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(Get<QPushButton>("btnCancelar")->isEnabled());
  // Escape does nothing either.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(boxes.shown.empty());
  form->EnableCancel(true);
  EXPECT_TRUE(Get<QPushButton>("btnCancelar")->isEnabled());
}

TEST_F(WizardTest, StatusLinesAndActionsBuildTheHistory) {
  Open(false);
  // The window starts with the configuration being read.
  EXPECT_EQ(History(), (std::vector<std::string>{"[Leyendo configuración]", "Iniciando..."}));
  EXPECT_EQ(Get<QProgressBar>("gProgressBar")->value(), 100);
  struct Case {
    const char* name;
    std::vector<std::string> statuses;
    std::vector<std::string> expected;  // the history after the start lines
  };
  // A status that starts with @ overwrites the last history line. @ alone blanks that line, and
  // the status label always shows the text without the @.
  const std::vector<Case> cases = {
      {"plain lines", {"uno", "dos"}, {"uno", "dos"}},
      {"@ replaces the last line", {"uno", "@dos"}, {"dos"}},
      {"@ alone empties it", {"uno", "dos", "@"}, {"uno", ""}},
      {"@ twice", {"uno", "@dos", "@tres"}, {"tres"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the box gives each case an empty history to start from.
    Get<QPlainTextEdit>("mAccionHist")->clear();
    for (const std::string& s : c.statuses) form->ShowStatus(s);
    EXPECT_EQ(History(), c.expected);
    const std::string last =
        c.statuses.back()[0] == '@' ? c.statuses.back().substr(1) : c.statuses.back();
    EXPECT_EQ(Text("lblComando").toStdString(), last);
  }
}

TEST_F(WizardTest, TwoActionsInARowFinishTheFirstUnlessTheSecondContinuesIt) {
  Open(false);
  for (int kind : {akCopy, akContinue}) {
    SCOPED_TRACE(kind);
    Get<QPlainTextEdit>("mAccionHist")->clear();
    // The first action gets some progress, so the test can see it reset to 0 when the second
    // action begins.
    form->ShowAction("Copiando archivos", akExtract);
    form->SetProgress(40);
    QElapsedTimer clock;
    clock.start();
    form->ShowAction("Segunda acción", kind);
    // Only the lower bound on the delay is checked.
    EXPECT_GE(clock.elapsed(), 340);  // the first one stays on screen a moment
    // The action of the window's start ("Leyendo configuración") ends first.
    std::vector<std::string> expected = {"Terminado.", "[Copiando archivos]", "Iniciando..."};
    // Any kind other than akContinue closes the first action with its own "Terminado." line.
    if (kind != akContinue) expected.push_back("Terminado.");
    expected.insert(expected.end(), {"[Segunda acción]", "Iniciando..."});
    EXPECT_EQ(History(), expected);
    EXPECT_EQ(Get<QProgressBar>("gProgressBar")->value(), 0);
    // The action label adds three dots to the name.
    EXPECT_EQ(Text("lblAccion").toStdString(), "Segunda acción...");
  }
}

TEST_F(WizardTest, ALongActionIsCutToItsLabelWithDots) {
  Open(false);
  // 300 characters cannot fit the label, so the name is cut and ends in dots. The check is against
  // the label's own font and width.
  const std::string name(300, 'x');
  form->ShowAction(name, akQuery);
  auto* label = Get<QLabel>("lblAccion");
  const std::string shown = label->text().toStdString();
  EXPECT_LT(shown.size(), name.size());
  EXPECT_TRUE(shown.ends_with("...")) << shown;
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
}

TEST_F(WizardTest, ProgressBelowZeroStepsAndWrapsOnAFullBar) {
  Open(false);
  auto* bar = Get<QProgressBar>("gProgressBar");
  // Progress -1 adds one step, and a full bar wraps to 0. So 100 goes to 0, 50 to 51, 0 to 1 and
  // 99 to 100.
  const std::vector<std::pair<int, int>> cases = {{100, 0}, {50, 51}, {0, 1}, {99, 100}};
  for (const auto& [from, to] : cases) {
    form->SetProgress(from);
    form->SetProgress(-1);
    EXPECT_EQ(bar->value(), to) << from;
  }
  // Values above 100 are capped at a full bar.
  form->SetProgress(250);
  EXPECT_EQ(bar->value(), 100);
}

TEST_F(WizardTest, TheEndMessageKeepsOneEmptyLineBeforeTheLastText) {
  Open(false);
  struct Case {
    const char* msgFin;
    const char* lastText;
    const char* shown;
  };
  // Trailing \r runs on the end message are dropped, and LastText is trimmed. When it is not
  // empty, it follows after exactly one empty line. A run of \r inside the message also becomes
  // one empty line.
  const std::vector<Case> cases = {
      {"Terminado.", "", "Terminado."},
      {"Terminado.", "  Detalle  ", "Terminado.\n\nDetalle"},
      {"Terminado.\r", "Detalle", "Terminado.\n\nDetalle"},
      {"Terminado.\r\r\r\r", "Detalle", "Terminado.\n\nDetalle"},
      {"Uno\r\r\r\rDos", "", "Uno\n\nDos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msgFin);
    ProcessMaster->SetVariable("lblMsgFin", c.msgFin);
    ProcessMaster->SetVariable("LastText", c.lastText);
    // Passing through another panel first makes each case enter the end panel anew, so it is shown
    // from the new variables.
    form->SetMode(pmProgress);
    form->SetMode(pmEnd);
    EXPECT_EQ(Text("lblMsgFin").toStdString(), c.shown);
  }
}

TEST_F(WizardTest, TheProgramsDetailIsBoldForEachProgramHeader) {
  Open(false);
  // @BLACK@ in either case marks a bold header, and @TAB@ becomes four spaces. Both markers are
  // removed from the shown text.
  const std::vector<std::string> lines = {"@BLACK@* Nóminas", "@TAB@Actualizado a 05.12", "",
                                          "@black@* Contabilidad", "@TAB@Sin cambios"};
  form->ShowAppsDetail(&lines);
  ProcessMaster->SetVariable("lblMsgFin", "Hecho.");
  form->SetMode(pmEnd);
  auto* box = Get<QTextEdit>("redApps");
  // The form is never shown here, so only isHidden says whether the box itself is visible.
  EXPECT_TRUE(box->isVisible() || !form->isVisible());
  EXPECT_FALSE(box->isHidden());
  EXPECT_EQ(box->toPlainText().toStdString(),
            "* Nóminas\n    Actualizado a 05.12\n\n* Contabilidad\n    Sin cambios");
  const std::vector<bool> bold = {true, false, false, true, false};
  QTextBlock block = box->document()->begin();
  for (size_t i = 0; i < bold.size(); ++i, block = block.next()) {
    ASSERT_TRUE(block.isValid());
    // The empty line has no fragment, so it is skipped.
    if (block.text().isEmpty()) continue;
    EXPECT_EQ(block.begin().fragment().charFormat().fontWeight() == QFont::Bold, bold[i]) << i;
  }
  // No list: the box is emptied and stays hidden.
  form->ShowAppsDetail(nullptr);
  form->SetMode(pmProgress);
  form->SetMode(pmEnd);
  EXPECT_TRUE(box->isHidden());
  EXPECT_TRUE(Get<QLabel>("lblMemoApps")->isHidden());
}

TEST_F(WizardTest, TheQuestionPanelAnswersWithTheSourceChosen) {
  Open(false);
  ProcessMaster->SetVariable("lblMsgPre", "¿De dónde?");
  ProcessMaster->SetVariable("chkInternetPre", "Internet");
  ProcessMaster->SetVariable("chkDiscoPre", "Carpeta");
  ProcessMaster->SetVariable("edtDiscoPre", "/media/cd");
  form->show();
  form->SetMode(pmQuestion);
  EXPECT_EQ(Text("lblMsgPre").toStdString(), "¿De dónde?");
  // Filling the entry from the variable keeps the choice.
  EXPECT_TRUE(Get<QRadioButton>("chkInternetPre")->isChecked());
  std::string answer;
  // With Internet chosen, the answer is "[INTERNET]".
  form->GetResponse(pmQuestion, answer);
  EXPECT_EQ(answer, "[INTERNET]");
  // Typing a folder chooses the folder.
  auto* edit = Get<QLineEdit>("edtDiscoPre");
  edit->clear();
  // Typing chooses the folder, and the spaces around the path are trimmed in the answer. The copy
  // box starts ticked here, so the answer carries the <COPY_TO_UPDATEPACKS> prefix until it is
  // cleared.
  QTest::keyClicks(edit, "  /tmp/packs ");
  EXPECT_TRUE(Get<QRadioButton>("chkDiscoPre")->isChecked());
  form->GetResponse(pmQuestion, answer);
  EXPECT_EQ(answer, "<COPY_TO_UPDATEPACKS>/tmp/packs");
  Get<QCheckBox>("chkCopiar")->setChecked(false);
  form->GetResponse(pmQuestion, answer);
  EXPECT_EQ(answer, "/tmp/packs");
  // The browse button: a chosen folder goes into the entry and chooses it.
  Get<QRadioButton>("chkInternetPre")->setChecked(true);
  std::string asked;
  // The folder dialog is replaced by a hook that records the starting folder and the title, then
  // returns a fixed folder as if chosen.
  platform.SetFolderDialog([&](const std::string& start, const std::string& title, bool& ok) {
    asked = start + "|" + title;
    ok = true;
    return std::optional<std::string>("/srv/paquetes");
  });
  form->edtDiscoPreBeforeDialog();
  EXPECT_EQ(asked,
            "/tmp/packs|Seleccionar la carpeta donde se encuentra el archivo/s de actualización:");
  EXPECT_EQ(edit->text().toStdString(), "/srv/paquetes");
  EXPECT_TRUE(Get<QRadioButton>("chkDiscoPre")->isChecked());
  // Other modes answer nothing; the code panel its entry in capitals.
  form->GetResponse(pmEnd, answer);
  EXPECT_EQ(answer, "");
  form->SetMode(pmCode);
  // The code answer is trimmed and turned into capitals, with the hyphen kept.
  QTest::keyClicks(Get<QLineEdit>("edtCodigo"), " ab-12c ");
  form->GetResponse(pmCode, answer);
  EXPECT_EQ(answer, "AB-12C");
  // Mode 5 hides the choice and keeps the message.
  form->SetMode(pmQuestionNoChoice);
  EXPECT_TRUE(Get<QRadioButton>("chkInternetPre")->isHidden());
  EXPECT_TRUE(Get<QLineEdit>("edtDiscoPre")->isHidden());
  EXPECT_FALSE(Get<QLabel>("lblMsgPre")->isHidden());
}

TEST_F(WizardTest, EachModeShowsItsPanelButtonsAndFocus) {
  Open(false);
  // The \r run in the error text must show as a single empty line on the code panel.
  ProcessMaster->SetVariable("lblErrCod", "Código no válido.\r\r\r\rPruebe otra vez.");
  form->show();
  struct Case {
    int mode;
    const char* panel;
    bool next;
    const char* cancelCaption;
    const char* defaultButton;
    const char* focus;
  };
  // Each mode shows only its own panel. Both question modes share pnlPregunta, and only the end
  // panel turns Cancelar into Finalizar. On the code panel the focus goes to the entry.
  const std::vector<Case> cases = {
      {pmQuestion, "pnlPregunta", true, "&Cancelar", "btnSiguiente", "btnSiguiente"},
      {pmCode, "pnlCodigo", true, "&Cancelar", "btnSiguiente", "edtCodigo"},
      {pmProgress, "pnlNormal", false, "&Cancelar", "btnCancelar", "btnCancelar"},
      {pmQuestionNoChoice, "pnlPregunta", true, "&Cancelar", "btnSiguiente", "btnSiguiente"},
      {pmEnd, "pnlFinalizar", false, "&Finalizar", "btnCancelar", "btnCancelar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    form->SetMode(c.mode);
    for (const char* panel : {"pnlNormal", "pnlPregunta", "pnlFinalizar", "pnlCodigo"})
      EXPECT_EQ(Get<QWidget>(panel)->isHidden(), std::string(panel) != c.panel) << panel;
    EXPECT_EQ(!Get<QPushButton>("btnSiguiente")->isHidden(), c.next);
    EXPECT_EQ(Get<QPushButton>("btnCancelar")->text().toStdString(), c.cancelCaption);
    EXPECT_TRUE(Get<QPushButton>(c.defaultButton)->isDefault());
    // Without a focused widget, "" is compared, so a lost focus fails the check.
    EXPECT_EQ(form->focusWidget() ? form->focusWidget()->objectName().toStdString() : "", c.focus);
  }
  form->SetMode(pmCode);
  EXPECT_EQ(Text("lblErrCod").toStdString(), "Código no válido.\n\nPruebe otra vez.");
  // A missing variable fails the mode and names it.
  ProcessMaster->ValidatorMaster()->DeleteVariable("lblMsgPre");
  EXPECT_THROW(form->SetMode(pmQuestionNoChoice), std::exception);
}

TEST_F(WizardTest, TheKeyboardAloneAnswersAndCancels) {
  BoxAnswers boxes({"No"});
  Open();
  Packs();
  WhenMode(pmQuestion, [&] {
    // Escape is Cancel: it asks.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(form->CurrentMode(), pmQuestion);
    // The folder typed, then Enter is "Siguiente".
    TypeFolder();
    // Enter in the folder entry acts as Siguiente and sends the answer.
    QTest::keyClick(Get<QLineEdit>("edtDiscoPre"), Qt::Key_Return);
  });
  form->show();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(form->RunResult(), rcUpdated);
  // Enter on the end panel is "Finalizar".
  Get<QCheckBox>("chkStartApplication")->setChecked(false);
  QTest::keyClick(form.get(), Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(WizardTest, TheTrayTellsTheStateAndBringsTheWindowBack) {
  Open(false);
  form->show();
  form->showMinimized();
  // Minimising may hide the window into the tray rather than only minimise it, so either state is
  // accepted.
  ASSERT_TRUE(WaitFor([&] { return form->isMinimized() || form->isHidden(); }));
  const std::string minimised =
      "El programa de actualización sigue ejecutándose.\rHaga doble-click aquí para mostrar la "
      "pantalla principal de nuevo.\rHaga click con el botón derecho para mostrar información "
      "sobre el estado actual.";
  EXPECT_EQ(form->LastBalloon().text, minimised);
  EXPECT_EQ(form->LastBalloon().title, "Programa de actualización de Brevant Nóminas");
  // The minimise balloon lasts its own reading time, while the state balloons below always last
  // 5000 ms.
  EXPECT_EQ(form->LastBalloon().milliseconds, TVxSetupForm::ReadingTime(minimised));
  // The right button tells the state of the panel shown.
  ProcessMaster->SetVariable("lblErrCod", "");
  struct Case {
    int mode;
    std::string state;
    const char* detailLabel;
  };
  // The right-click balloon gives the state in brackets, then the text of the panel's main label.
  // When that label is empty, it gives a hint to double-click instead.
  const std::vector<Case> cases = {
      {pmProgress, "Procesando", "lblAccion"},
      {pmEnd, "Proceso finalizado", "lblMsgFin"},
      {pmCode, "Preguntando código de actualización", "lblMsgCod"},
      {pmQuestionNoChoice, "Preguntando al usuario", "lblMsgPre"},
  };
  ProcessMaster->SetVariable("lblMsgPre", "¿Continuar?");
  for (const Case& c : cases) {
    form->SetMode(c.mode);
    form->showMinimized();
    form->TrayRightClick();
    std::string detail = Text(c.detailLabel).toStdString();
    if (detail.empty())
      detail = "Por favor, haga doble-click en este icono para mostrar la pantalla principal.";
    EXPECT_EQ(form->LastBalloon().text, "Estado: [" + c.state + "].\r" + detail) << c.mode;
    EXPECT_EQ(form->LastBalloon().milliseconds, 5000);
  }
  // An error under the code entry is part of the state.
  ProcessMaster->SetVariable("lblErrCod", "Clave no válida.");
  // Passing through another panel first shows the code panel again with the new error, which is
  // added after a \r.
  form->SetMode(pmProgress);
  form->SetMode(pmCode);
  form->TrayRightClick();
  EXPECT_TRUE(form->LastBalloon().text.ends_with("\rClave no válida.")) << form->LastBalloon().text;
  // The minimise balloon came once only.
  form->SetMode(pmProgress);
  // Minimising again must not repeat the first balloon.
  form->showMinimized();
  QTest::qWait(50);
  EXPECT_NE(form->LastBalloon().text, minimised);
  form->TrayDoubleClick();
  EXPECT_TRUE(WaitFor([&] { return form->isVisible() && !form->isMinimized(); }));
}

TEST_F(WizardTest, TheLinkOpensOnlyWebAndMailAddresses) {
  // The optional list is created so the platform records each address it is asked to open.
  platform.opened.emplace();
  Open(false);
  // Only http, https and mailto addresses open, whatever the case of the scheme. Files, bare
  // paths, script addresses and an empty address open nothing.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://www.brevant.example/soporte", true},
      {"HTTP://brevant.example", true},
      {"mailto:soporte@brevant.example", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& [url, opens] : cases) {
    platform.opened->clear();
    ProcessMaster->SetVariable("WEBPAGEURL", url);
    form->lblHotLinkLinkClick();
    EXPECT_EQ(platform.opened->size(), opens ? 1u : 0u) << url;
  }
}

TEST_F(WizardTest, ThePlacementOfTheWindowIsKeptBetweenRuns) {
  Open(false);
  form->show();
  form->move(40, 30);
  form->SetMode(pmEnd);
  // Closing on the end panel saves the position under the placement key in the user's registry
  // root.
  form->close();
  std::string left;
  ASSERT_TRUE(Platform().RegReadString(RegRoot::HKCU, TVxSetupForm::PlacementKey(), "Left", left));
  form.reset();
  ResetGlobals();
  Open(false);
  EXPECT_EQ(form->pos(), QPoint(40, 30));
  // A place no screen shows any more: centred again.
  Platform().RegWriteString(RegRoot::HKCU, TVxSetupForm::PlacementKey(), "Left", "90000");
  form.reset();
  ResetGlobals();
  Open(false);
  EXPECT_NE(form->pos().x(), 90000);
}

TEST_F(WizardTest, WithoutAnEngineTheWindowIsNotMade) {
  try {
    // A form without an engine throws with this message instead of being built.
    TVxSetupForm window(nullptr, nullptr);
    FAIL() << "made without an engine";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "No se ha podido cargar la pantalla principal del programa.");
  }
}

TEST_F(WizardTest, TheTitleExplainsAndAnEmptyOneRestoresTheDefault) {
  Open(false);
  const std::string initial = Text("lblTitExp").toStdString();
  EXPECT_EQ(initial,
            "Este programa actualizará una versión ya existente de Nóminas en su sistema.\nPara "
            "instalar el programa Nóminas, deberá utilizar el instalador completo.");
  // A \r in the title text is shown as a line break.
  form->SetTitle("\rBuscando la versión 05.12.");
  EXPECT_EQ(Text("lblTitExp").toStdString(), "\nBuscando la versión 05.12.");
  // An empty title puts back the explanation the window started with.
  form->SetTitle("");
  EXPECT_EQ(Text("lblTitExp").toStdString(), initial);
  EXPECT_TRUE(Get<QLabel>("lblTitSim")->isHidden());
}

TEST_F(WizardTest, HintsLastTheirReadingTime) {
  // Empty text and a single word both get 2500 ms, and longer texts get more. The last case mixes
  // runs of spaces into the words.
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 2500},
      {"uno", 2500},
      {"uno dos tres cuatro cinco seis siete", 2800},
      {"  a  b   c d e f g h  ", 3200},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(TVxSetupForm::ReadingTime(text), ms) << text;
}

// After each mode switch, every visible plain-text label and every visible button must fit inside
// its own size.
TEST_F(WizardTest, EveryTextFitsItsControl) {
  Open(false);
  ProcessMaster->SetVariable("lblMsgPre",
                             "No se han encontrado actualizaciones nuevas en la carpeta.\rPor "
                             "favor, seleccione como desea obtener la actualización.");
  ProcessMaster->SetVariable("chkInternetPre", "Obtener la actualización de Internet.");
  ProcessMaster->SetVariable("chkDiscoPre", "Obtener la actualización de una unidad o carpeta.");
  ProcessMaster->SetVariable("lblErrCod", "La clave de actualización no es válida.\rCompruébela.");
  form->show();
  for (int mode : {pmProgress, pmQuestion, pmEnd, pmCode}) {
    form->SetMode(mode);
    for (QLabel* label : form->findChildren<QLabel*>()) {
      // Hidden labels, empty labels, image labels and rich-text labels are skipped. Rich text has
      // no plain lines to measure.
      if (label->isHidden() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
      if (label->textFormat() == Qt::RichText) continue;
      SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
      // A wrapping label needs enough height for its width. Any other label needs each of its
      // lines to fit its width.
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
      } else {
        for (const QString& line : label->text().split('\n'))
          EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width());
      }
    }
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
      if (button->isHidden()) continue;
      SCOPED_TRACE(button->objectName().toStdString());
      // The size hint may be up to 2 pixels larger than the button in each direction.
      EXPECT_LE(button->sizeHint().width(), button->width() + 2);
      EXPECT_LE(button->sizeHint().height(), button->height() + 2);
    }
  }
}

}  // namespace
