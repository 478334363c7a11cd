// The variable list window.
#include "wizard/frmVxVariableList.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "validator/uVxValidatorMaster.h"
#include "wizard/VxQtApplication.h"
#include "wizard/VxWizardLook.h"

namespace vx {

namespace {
// Rows with an index below this form the fixed row. Row 0 holds the first variable, is drawn
// greyed and is refused by the double-click and Delete handlers.
constexpr int kFixedRows = 1;

// Gives an empty QString for a cell that has no item yet, so callers can read unfilled cells
// without a null check.
QString Text(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// Creates the item on demand, and the grid takes it through setItem. Flags are set again on every
// call: a fixed-row cell is only enabled, so it cannot be selected, and gets the button colour.
// Other rows are selectable.
void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
  auto* item = grid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid->setItem(row, column, item);
  }
  item->setText(text);
  if (row < kFixedRows) {
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(grid->palette().button());
  } else {
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
}
}  // namespace

// The dialog has no parent, so it is a top-level tool window. centreOn_ is used only to place it
// when shown.
TfrmVariableList::TfrmVariableList(QWidget* centreOn) : QDialog(nullptr), centreOn_(centreOn) {
  setObjectName("frmVariableList");
  setWindowTitle("Debug: Lista de variables");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  ApplyWizardFont(this);
  resize(578, 535);
  oStrGrid = new QTableWidget(0, 2, this);
  oStrGrid->setObjectName("oStrGrid");
  oStrGrid->horizontalHeader()->hide();
  oStrGrid->verticalHeader()->hide();
  oStrGrid->setColumnWidth(0, 223);
  oStrGrid->setColumnWidth(1, 297);
  oStrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  oStrGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Nothing is edited in place: changes go only through the dialogs of the double-click and Delete
  // handlers.
  oStrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  oStrGrid->verticalHeader()->setDefaultSectionSize(18);
  // Key releases on the grid reach eventFilter, which passes them to oStrGridKeyUp.
  oStrGrid->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(oStrGrid);
  connect(oStrGrid, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { GuardHandler([&] { oStrGridDblClick(row, column); }); });
}

// The grid is refilled on every show, so it reflects the validator's current table each time.
void TfrmVariableList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmVariableList::FormShow() {
  if (!validator_) {
    // The close is queued on a zero timer, so it runs only after the show event has finished.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  // For example, a wizard centred at (500,400) and a 578x535 window whose rect centre is (288,267)
  // give a top-left of (212,133).
  if (centreOn_) move(centreOn_->geometry().center() - rect().center());
  const std::vector<std::string>& names = validator_->GetVariableNames();
  const std::vector<std::string>& values = validator_->GetVariableValues();
  // Names set the row count. Missing values show as empty cells, and extra values are ignored.
  oStrGrid->setRowCount(static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    const int row = static_cast<int>(i);
    SetCell(oStrGrid, row, 0, QString::fromStdString(names[i]));
    SetCell(oStrGrid, row, 1, QString::fromStdString(i < values.size() ? values[i] : ""));
  }
}

// Any exception is caught and its text shown, and false is returned. Callers then leave the grid
// as it was, so it keeps matching the validator.
bool TfrmVariableList::Apply(const std::function<void()>& change) {
  try {
    change();
    return true;
  } catch (...) {
    // A support tool: the error is shown, the run goes on.
    std::string answer;
    mBox(this, ErrorText(std::current_exception()), "AC", answer, "", "E");
    return false;
  }
}

void TfrmVariableList::oStrGridDblClick(int row, int column) {
  // This also rejects the fixed row and clicks outside the two columns.
  if (!validator_ || row < kFixedRows || row >= oStrGrid->rowCount() || column < 0 || column > 1)
    return;
  const QString name = Text(oStrGrid, row, 0);
  const QString cell = Text(oStrGrid, row, column);
  const QString prompt =
      QString(column == 0 ? "Renombrar" : "Modificar") + " variable \"" + name + "\":";
  bool ok = false;
  const QString answer = QInputDialog::getText(this, "Debug", prompt, QLineEdit::Normal, cell, &ok);
  // A cancelled dialog or unchanged text changes nothing.
  if (!ok || answer == cell) return;
  const bool done = Apply([&] {
    if (column == 0)
      validator_->RenameVariable(name.toStdString(), answer.toStdString());
    else
      validator_->SetVariable(name.toStdString(), answer.toStdString());
  });
  // The cell is written only after the validator accepted the change.
  if (done) SetCell(oStrGrid, row, column, answer);
}

void TfrmVariableList::oStrGridKeyUp(int key) {
  if (key != Qt::Key_Delete || !validator_) return;
  const int row = oStrGrid->currentRow();
  const int column = oStrGrid->currentColumn();
  if (row < kFixedRows || row >= oStrGrid->rowCount() || column < 0 || column > 1) return;
  const QString name = Text(oStrGrid, row, 0);
  const std::string question = std::string("¿Seguro que desea ") +
                               (column == 0 ? "eliminar" : "vaciar") + " la variable \"" +
                               name.toStdString() + "\"?";
  std::string answer;
  mBox(this, question, "SN", answer, "", "P");
  // Only the answer "S" goes on; any other reply leaves the variable as it is.
  if (answer != "S") return;
  if (column == 0) {
    if (Apply([&] { validator_->DeleteVariable(name.toStdString()); }))
      RemoveGridRow(oStrGrid, row);
  } else {
    if (Apply([&] { validator_->SetVariable(name.toStdString(), ""); }))
      SetCell(oStrGrid, row, 1, QString());
  }
}

void TfrmVariableList::RemoveGridRow(QTableWidget* grid, int row) {
  // The fixed row and rows out of range are left alone.
  if (row < kFixedRows || row >= grid->rowCount()) return;
  grid->removeRow(row);
}

bool TfrmVariableList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == oStrGrid && event->type() == QEvent::KeyRelease)
    GuardHandler([&] { oStrGridKeyUp(static_cast<QKeyEvent*>(event)->key()); });
  // The event is not consumed, so the grid still handles the key itself.
  return QDialog::eventFilter(watched, event);
}

void TfrmVariableList::ShowFor(TVxValidatorMaster& validator, QWidget* centreOn) {
  TfrmVariableList* window = nullptr;
  try {
    window = new TfrmVariableList(centreOn);
    // The window deletes itself when closed. If construction or show throws, the partial window is
    // deleted and the error dropped.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetValidator(&validator);
    window->show();
  } catch (...) {
    delete window;
  }
}

}  // namespace vx
