// The window program's dialogs: message boxes of the shared convention shown
// as Qt dialogs, and the variable list that support staff use to look at and
// change the run's variables.
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "common/VxMessageBox.h"
#include "support/VxWizardKit.h"
#include "validator/uVxValidatorMaster.h"
#include "wizard/VxQtMessageBox.h"
#include "wizard/frmVxVariableList.h"

using namespace vx;
using namespace vxtest;

namespace {

class WizardDialogsTest : public ::testing::Test {
 protected:
  // QtApp() runs here as well as in SetUp because this body runs before the members of a derived
  // fixture are built. VariableListTest's TfrmVariableList member is a widget, so the application
  // object has to exist by then, and SetUp comes too late for that.
  WizardDialogsTest() { QtApp(); }
  // Every message box from mBox goes through presenter while the test runs. TearDown clears it
  // again, because presenter is a member and is destroyed with the fixture.
  void SetUp() override {
    QtApp();
    SetMessagePresenter(&presenter);
  }
  void TearDown() override { SetMessagePresenter(nullptr); }

  // Counts calls to the presenter's second callback. The message-box test expects exactly one call
  // per box shown.
  int restored = 0;
  // The first callback gives no parent window for the boxes. The second only counts, so no real
  // window is needed.
  TVxQtPresenter presenter{[] { return nullptr; }, [this] { ++restored; }};
};

// Each case feeds the same two-line text through mBox with a button code and a type letter. It
// then checks the box that was actually built: its buttons, default and Escape buttons, caption,
// icon and the letter returned.
TEST_F(WizardDialogsTest, MessageBoxesShowTheConventionsButtonsAndAnswerTheirLetters) {
  struct Case {
    const char* codes;
    const char* type;
    std::vector<std::string> buttons;
    std::string defaultButton, escapeButton;
    std::string press;  // "" is Escape
    std::string answer;
    std::string caption;
    QMessageBox::Icon icon;
  };
  // The rows show the convention. The letters of codes pick the buttons in order, and the type
  // letter picks caption and icon, with both A and V giving a warning icon. The answer is the
  // first letter of the button pressed. An empty press is Escape and answers the escape button, so
  // the third row returns N and the fourth returns C.
  const std::vector<Case> cases = {
      {"AC",
       "E",
       {"Aceptar"},
       "Aceptar",
       "Aceptar",
       "Aceptar",
       "A",
       "Programa de actualización - Error",
       QMessageBox::Critical},
      {"SND2",
       "P",
       {"Sí", "No"},
       "No",
       "No",
       "Sí",
       "S",
       "Programa de actualización - Pregunta",
       QMessageBox::Question},
      {"SND2",
       "P",
       {"Sí", "No"},
       "No",
       "No",
       "",
       "N",
       "Programa de actualización - Pregunta",
       QMessageBox::Question},
      {"SNC",
       "A",
       {"Sí", "No", "Cancelar"},
       "Sí",
       "Cancelar",
       "",
       "C",
       "Programa de actualización - Advertencia",
       QMessageBox::Warning},
      {"RC",
       "V",
       {"Reintentar", "Cancelar"},
       "Reintentar",
       "Cancelar",
       "Reintentar",
       "R",
       "Programa de actualización - Aviso",
       QMessageBox::Warning},
      {"ARI",
       "I",
       {"Anular", "Reintentar", "Ignorar"},
       "Anular",
       "Anular",
       "Ignorar",
       "I",
       "Programa de actualización - Información",
       QMessageBox::Information},
  };
  for (const Case& c : cases) {
    // The trace names the code, type and press, so a failure shows which row broke.
    SCOPED_TRACE(std::string(c.codes) + " " + c.type + " " + c.press);
    // A fresh BoxAnswers for each case scripts the single press and records the box. It is
    // destroyed at the end of the iteration, so no answer carries over to the next case.
    BoxAnswers answering({c.press});
    std::string answer;
    // The text uses \r as its line break, and the shown box must have \n instead, as the last
    // check in the loop expects.
    mBox(nullptr, "Primera línea\rsegunda línea", c.codes, answer, "", c.type);
    EXPECT_EQ(answer, c.answer);
    // ASSERT rather than EXPECT, so shown[0] is never read when no box, or more than one, came up.
    ASSERT_EQ(answering.shown.size(), 1u);
    const ShownBox& shown = answering.shown[0];
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_EQ(shown.defaultButton, c.defaultButton);
    EXPECT_EQ(shown.escapeButton, c.escapeButton);
    EXPECT_EQ(shown.caption, c.caption);
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.text, "Primera línea\nsegunda línea");
  }
  // Every box first brings the main window back from the tray.
  EXPECT_EQ(restored, static_cast<int>(cases.size()));
}

// The variable list on a table of four variables.
class VariableListTest : public WizardDialogsTest {
 protected:
  // The four variables are set before SetValidator, so the grid is filled from a table that
  // already holds them. The window is shown so that key presses and dialogs reach it.
  void SetUp() override {
    WizardDialogsTest::SetUp();
    // The names are kept in this order. The delete test relies on appnom coming right after
    // appcode.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"ExePath", "/opt/nominas/"},
                                                          {"appcode", "NM"},
                                                          {"appnom", "Nóminas"},
                                                          {"updatepath", "/srv/paquetes/"}})
      validator.SetVariable(name, value);
    window.SetValidator(&validator);
    window.show();
  }
  // The row of a variable (the table starts with the program's own folders).
  int RowOf(const std::string& name) {
    // Rows are scanned by the text in column 0. For a duplicate name, the first row found is
    // returned.
    for (int row = 0; row < window.Grid()->rowCount(); ++row)
      if (Cell(row, 0) == name) return row;
    // An unknown name records a failure but returns -1, so the test carries on and its later
    // checks fail too.
    ADD_FAILURE() << name << " is not in the grid";
    return -1;
  }
  std::string Cell(int row, int column) {
    // An empty cell has no item, and "" is returned for it instead of dereferencing null.
    QTableWidgetItem* item = window.Grid()->item(row, column);
    return item ? item->text().toStdString() : "";
  }
  // The input box that a double click opens is answered with text (or cancelled).
  void AnswerInput(const std::string& text, bool accept = true) {
    // The answer is queued with a zero-delay timer, so it runs only once an event loop turns. Here
    // that is the loop of the input box the next double click opens, which is why AnswerInput is
    // always called before oStrGridDblClick.
    QTimer::singleShot(0, [this, text, accept] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* input = qobject_cast<QInputDialog*>(w);
        // Only a visible QInputDialog is answered. Any other top-level widget is skipped.
        if (!input || !input->isVisible()) continue;
        // The label, title and proposed text are saved before the entry is overwritten, so the
        // tests can check what the box first showed.
        prompt = input->labelText().toStdString();
        title = input->windowTitle().toStdString();
        shownDefault = input->textValue().toStdString();
        input->setTextValue(QString::fromStdString(text));
        // Accept applies the typed text. Reject leaves the variable as it was.
        accept ? input->accept() : input->reject();
      }
    });
  }
  // The current cell decides what Delete does. Column 1 empties the value and column 0 removes the
  // variable, each after a question.
  void PressDelete(int row, int column) {
    window.Grid()->setCurrentCell(row, column);
    QTest::keyClick(window.Grid(), Qt::Key_Delete);
  }

  TVxValidatorMaster validator;
  TfrmVariableList window;
  // Filled by AnswerInput from the last input box answered. They stay unchanged when no box
  // appears.
  std::string prompt, title, shownDefault;
};

// The grid must list the validator's names and values row by row in the same order. Row 0 is fixed
// and cannot be selected, and the two columns have set widths.
TEST_F(VariableListTest, ShowsTheTableInOrderWithTheFirstVariableInTheFixedRow) {
  EXPECT_EQ(window.windowTitle().toStdString(), "Debug: Lista de variables");
  const auto& names = validator.GetVariableNames();
  ASSERT_EQ(window.Grid()->rowCount(), static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Cell(static_cast<int>(i), 0), names[i]);
    EXPECT_EQ(Cell(static_cast<int>(i), 1), validator.GetVariableValues()[i]);
  }
  EXPECT_FALSE(window.Grid()->item(0, 0)->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(window.Grid()->item(1, 0)->flags() & Qt::ItemIsSelectable);
  EXPECT_EQ(window.Grid()->columnWidth(0), 223);
  EXPECT_EQ(window.Grid()->columnWidth(1), 297);
}

TEST_F(VariableListTest, ADoubleClickChangesOrRenamesAVariable) {
  const int row = RowOf("appnom");
  AnswerInput("Nóminas Plus");
  // Column 1 edits the value. The box is titled Debug and proposes the current value.
  window.oStrGridDblClick(row, 1);
  EXPECT_EQ(title, "Debug");
  EXPECT_EQ(prompt, "Modificar variable \"appnom\":");
  EXPECT_EQ(shownDefault, "Nóminas");
  EXPECT_EQ(validator.GetVariable("appnom"), "Nóminas Plus");
  EXPECT_EQ(Cell(row, 1), "Nóminas Plus");

  AnswerInput("nombre");
  // Column 0 renames. The value moves with the new name, and the row keeps its place.
  window.oStrGridDblClick(row, 0);
  EXPECT_EQ(prompt, "Renombrar variable \"appnom\":");
  EXPECT_EQ(validator.GetVariable("nombre"), "Nóminas Plus");
  EXPECT_EQ(Cell(row, 0), "nombre");

  // Cancelled, or the same text: nothing changes.
  AnswerInput("otro", false);
  window.oStrGridDblClick(row, 1);
  EXPECT_EQ(validator.GetVariable("nombre"), "Nóminas Plus");
  // The fixed row cannot be edited.
  prompt.clear();
  AnswerInput("x");
  const std::string first = Cell(0, 1);
  window.oStrGridDblClick(0, 1);
  // The wait lets the queued answer run. With no input box open it finds nothing, so prompt stays
  // empty.
  QTest::qWait(20);
  EXPECT_EQ(prompt, "");
  EXPECT_EQ(validator.GetVariable(Cell(0, 0)), first);
}

// Renaming appnom to appcode leaves both rows showing appcode. The validator still gives appcode
// its first value, NM.
TEST_F(VariableListTest, RenamingOntoAnExistingNameLeavesTwoRowsAndTheFirstWins) {
  const int code = RowOf("appcode"), name = RowOf("appnom");
  AnswerInput("appcode");
  window.oStrGridDblClick(name, 0);
  EXPECT_EQ(Cell(code, 0), "appcode");
  EXPECT_EQ(Cell(name, 0), "appcode");
  EXPECT_EQ(validator.GetVariable("appcode"), "NM");
}

TEST_F(VariableListTest, DeleteEmptiesOrRemovesAVariableAfterAsking) {
  {
    // Each block has its own BoxAnswers, so each step gets exactly its scripted reply and a fresh
    // list of shown boxes.
    BoxAnswers boxes({"No"});
    PressDelete(RowOf("updatepath"), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "¿Seguro que desea vaciar la variable \"updatepath\"?");
    EXPECT_EQ(validator.GetVariable("updatepath"), "/srv/paquetes/");
  }
  {
    // "Sí" empties the value, but the row and its name stay.
    BoxAnswers boxes({"Sí"});
    const int row = RowOf("updatepath");
    PressDelete(row, 1);
    EXPECT_EQ(validator.GetVariable("updatepath"), "");
    EXPECT_EQ(Cell(row, 1), "");
    EXPECT_EQ(Cell(row, 0), "updatepath");
  }
  {
    // Removing a variable deletes its row, so the next row moves up: appnom takes the index that
    // appcode had.
    BoxAnswers boxes({"Sí"});
    const int rows = window.Grid()->rowCount();
    const int row = RowOf("appcode");
    PressDelete(row, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "¿Seguro que desea eliminar la variable \"appcode\"?");
    EXPECT_EQ(window.Grid()->rowCount(), rows - 1);
    EXPECT_EQ(Cell(row, 0), "appnom");
    EXPECT_EQ(validator.GetVariable("appcode", true), "");
  }
  {
    // The fixed row is never deleted.
    BoxAnswers boxes({"Sí"});
    const std::string first = Cell(0, 0);
    // Delete on the fixed row must not even ask, so no box is shown.
    PressDelete(0, 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Cell(0, 0), first);
  }
}

// Deleting appnom straight from the validator makes the rename fail. A box must name the variable,
// and the grid cell must keep its old text.
TEST_F(VariableListTest, AFailedChangeIsShownAndTheGridStaysAsItWas) {
  BoxAnswers boxes({"Aceptar"});
  AnswerInput("nuevo");
  const int row = RowOf("appnom");
  validator.DeleteVariable("appnom");  // gone behind the window's back
  window.oStrGridDblClick(row, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("appnom"), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(Cell(row, 0), "appnom");
}

// A window given no validator closes itself. The test waits up to 2000 ms for it to hide.
TEST_F(WizardDialogsTest, AVariableListWithoutATableCloses) {
  TfrmVariableList window;
  window.show();
  EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }, 2000));
}

// RemoveGridRow is tested on a bare 4-row grid whose column 0 holds the row numbers.
TEST(WizardGridTest, RemovingARowMovesTheOthersUpAndKeepsTheFixedRow) {
  QtApp();
  QTableWidget grid(4, 2);
  for (int r = 0; r < 4; ++r) grid.setItem(r, 0, new QTableWidgetItem(QString::number(r)));
  // Row 0 (the fixed row), a row past the end and a negative row are all ignored, so the count
  // stays at 4.
  for (int row : {0, 9, -1}) TfrmVariableList::RemoveGridRow(&grid, row);
  EXPECT_EQ(grid.rowCount(), 4);
  // Removing row 1 pulls rows 2 and 3 up, leaving 0, 2, 3.
  TfrmVariableList::RemoveGridRow(&grid, 1);
  ASSERT_EQ(grid.rowCount(), 3);
  EXPECT_EQ(grid.item(0, 0)->text(), "0");
  EXPECT_EQ(grid.item(1, 0)->text(), "2");
  EXPECT_EQ(grid.item(2, 0)->text(), "3");
}

}  // namespace
