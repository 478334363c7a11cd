// The window in the simple working mode: the code-entry page (capitals, the
// site's reason when a code is refused, an empty code), the continue question
// when every program is current, and the end page with the program list.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

#include "engine/uVxProcessMaster.h"
#include "startup/Setup.h"
#include "startup/uGlobals.h"
#include "support/VxEngineRun.h"
#include "support/VxSimpleRun.h"
#include "support/VxTransferLab.h"
#include "support/VxWizardKit.h"
#include "wizard/VxQtApplication.h"
#include "wizard/frmVxSetupForm.h"

using namespace vx;
using namespace vxtest;

namespace {

// The environment is registered during static initialisation, so it is set up once before any test
// in the program runs. Googletest takes ownership of the object.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TransferLabEnvironment);

class WizardSimpleTest : public ::testing::Test {
 protected:
  // ResetGlobals clears the engine state left by the previous test. The start delay of 20 ms lets
  // the run begin shortly after the window is shown.
  void SetUp() override {
    QtApp();
    ResetGlobals();
    TVxSetupForm::SetStartDelay(20);
    SetMessagePresenter(&presenter);
  }
  // The form is destroyed before ResetGlobals because it was built on ProcessMaster.get().
  // Unsetting the host stops a later test from reaching this test's site.
  void TearDown() override {
    form.reset();
    ResetGlobals();
    SetMessagePresenter(nullptr);
    unsetenv("VX_UPDATE_HOST");
  }
  // When the installation has a local site, the update host is pointed at it on the loopback
  // address. LoadStartupParams must succeed before the form is built on the engine.
  void Open(SimpleInstalled& inst) {
    if (inst.sitePort)
      setenv("VX_UPDATE_HOST", ("127.0.0.1:" + std::to_string(inst.sitePort)).c_str(), 1);
    app = std::make_unique<TVxQtApplication>(std::vector<std::string>{inst.exe}, inst.exe);
    ASSERT_TRUE(LoadStartupParams(app.get()));
    form = std::make_unique<TVxSetupForm>(ProcessMaster.get(), app.get());
  }
  template <class T>
  T* Get(const char* name) {
    // Widgets are found by object name. A missing one records a failure that names it.
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::string Text(const char* label) { return Get<QLabel>(label)->text().toStdString(); }
  // A step of the test once the page of mode shows (n-th time it is shown).
  void WhenMode(int mode, std::function<void()> step) {
    When(
        form.get(), [this, mode] { return form->CurrentMode() == mode; }, std::move(step));
  }
  bool WaitEnd() { return WaitForEndPanel(*form, *app); }
  // Selecting all first makes the typed code replace whatever the entry held.
  void TypeCode(const std::string& code) {
    auto* edit = Get<QLineEdit>("edtCodigo");
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(code));
  }

  // Boxes use the form as their parent, or none before Open. Bringing a window back from the tray
  // is not needed here.
  TVxQtPresenter presenter{[this] { return form.get(); }, [] {}};
  std::unique_ptr<TVxQtApplication> app;
  std::unique_ptr<TVxSetupForm> form;
};

// One program pass covers the code page three times: a code the site refuses, then an empty code,
// then the accepted one. The two programs are then updated and listed on the end page.
TEST_F(WizardSimpleTest, TheCodePageAsksAgainWithTheReasonThenTheProgramsAreUpdated) {
  BoxAnswers boxes({"Aceptar"});
  SimpleOnline inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "", ""},
                   {"CT", "Contabilidad", "02.00", true, "", ""}};
  inst.Write("");
  inst.Serve("NM", "05.12", SimpleInstalled::Files("NM", "05.12", true));
  inst.Serve("CT", "02.01", SimpleInstalled::Files("CT", "02.01", true));
  // The site accepts AB12CD and serves both packs. The extra entry makes it refuse the code MALO
  // with the reason "Código caducado.".
  inst.StartSite("AB12CD", {inst.Pack("NM", "NM0512.zip"), inst.Pack("CT", "CT0201.zip")},
                 R"("MALO": {"error": [2, "Código caducado."]})");
  Open(inst);
  int pages = 0;
  std::string reasonShown, typedShown;
  // Starts true, so the later check passes only if the step really saw the error label hidden on
  // the first visit.
  bool errorVisibleFirst = true;
  // Each time the code page shows: first a refused code, then nothing, then
  // the right one.
  std::function<void()> answer = [&] {
    // Counts the visits to the code page, which decides which answer to give.
    ++pages;
    if (pages == 1) {
      // The first visit must not show an error yet.
      errorVisibleFirst = !Get<QLabel>("lblErrCod")->isHidden();
      // Lower-case letters are typed, and the entry must show them in capitals, which is the code
      // the site refuses.
      TypeCode("malo");
      typedShown = Get<QLineEdit>("edtCodigo")->text().toStdString();
      Get<QPushButton>("btnSiguiente")->click();
    } else {
      // On the second visit the label must carry the site's reason. It is read only if the label
      // is shown.
      reasonShown = Get<QLabel>("lblErrCod")->isHidden() ? "" : Text("lblErrCod");
      // Next with an empty entry: the box, and the page waits for a code.
      Get<QLineEdit>("edtCodigo")->clear();
      Get<QPushButton>("btnSiguiente")->click();
      // The empty code brings up a box, answered with Aceptar. Only after it has appeared is the
      // lower-case code with a space typed and sent.
      When(
          form.get(), [&] { return !boxes.shown.empty(); },
          [this] {
            TypeCode("ab12 cd");
            Get<QPushButton>("btnSiguiente")->click();
          });
      // No further step is armed, so the accepted code ends the code-page handling.
      return;
    }
    // The page shows again after the site's answer, with its reason.
    When(
        form.get(),
        [this] { return form->CurrentMode() == pmCode && !Get<QLabel>("lblErrCod")->isHidden(); },
        answer);
  };
  // This arms the first visit. Later visits are armed from inside answer itself.
  WhenMode(pmCode, answer);
  form->show();
  ASSERT_TRUE(WaitEnd());
  EXPECT_FALSE(errorVisibleFirst);
  EXPECT_EQ(typedShown, "MALO");  // the entry turns letters into capitals
  EXPECT_NE(reasonShown.find("Código caducado."), std::string::npos) << reasonShown;
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Debe indicar una clave de actualización.");
  // The run result for a successful update in this mode is 1.
  EXPECT_EQ(form->RunResult(), 1);
  EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
  EXPECT_EQ(inst.Installed("CT"), "programa CT 02.01|puesto CT 02.01");
  EXPECT_EQ(Text("lblMsgFin"), "La actualizaciones necesarias se han aplicado correctamente.");
  auto* detail = Get<QTextEdit>("redApps");
  EXPECT_FALSE(detail->isHidden());
  EXPECT_NE(detail->toPlainText().toStdString().find("* Nóminas\n    Se ha actualizado el "
                                                     "programa de la versión 05.10 a la versión "
                                                     "05.12."),
            std::string::npos)
      << detail->toPlainText().toStdString();
  // The simple mode's titles; nothing to start at the end.
  EXPECT_FALSE(Get<QLabel>("lblTitSim")->isHidden());
  EXPECT_TRUE(Get<QLabel>("lblTit")->isHidden());
  EXPECT_FALSE(form->OfferStart());
}

// With usepacks=True and a pack at the version already installed, the window asks the no-choice
// question, with the source choice hidden. Next reinstalls from the folder of packs.
TEST_F(WizardSimpleTest, EveryProgramCurrentAsksBeforeReinstalling) {
  SimpleInstalled inst;
  inst.programs = {{"NM", "Nóminas", "05.12", true, "NM0512.zip", ""}};
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kSimplePassword);
  Open(inst);
  std::string question;
  bool choiceHidden = false;
  WhenMode(pmQuestionNoChoice, [&] {
    question = Text("lblMsgPre");
    choiceHidden = Get<QRadioButton>("chkInternetPre")->isHidden();
    Get<QPushButton>("btnSiguiente")->click();
  });
  form->show();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(question,
            "Todos los programas instalados parecen estar ya actualizados.\n\nSi desea reinstalar "
            "los programas, pulse en \"Siguiente\".");
  EXPECT_TRUE(choiceHidden);
  EXPECT_EQ(form->RunResult(), 1);
  EXPECT_NE(Get<QTextEdit>("redApps")->toPlainText().toStdString().find(
                "Se ha actualizado el programa a la versión 05.12."),
            std::string::npos);
}

// Cancel on the code page asks first, and the scripted "Sí" confirms it. The run ends cancelled,
// and the program stays at 05.10.
TEST_F(WizardSimpleTest, CancelOnTheCodePageEndsTheRun) {
  BoxAnswers boxes({"Sí"});
  SimpleOnline inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "", ""}};
  inst.Write("");
  inst.StartSite("AB12CD", {});
  Open(inst);
  WhenMode(pmCode, [&] { Get<QPushButton>("btnCancelar")->click(); });
  form->show();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(form->RunResult(), rcCancelled);
  EXPECT_EQ(Text("lblMsgFin"), "El proceso de actualización ha sido cancelado por el usuario.");
  EXPECT_EQ(inst.Installed("NM"), "programa NM 05.10|puesto NM 05.10");
}

}  // namespace
