// A window for support staff: the run's variable table as a two-column grid,
// where a variable can be renamed, changed, emptied or deleted while the run
// goes on. The first row is the grid's fixed row: it shows the first variable
// and cannot be edited.
#pragma once
#include <QDialog>
#include <string>

class QTableWidget;

namespace vx {

class TVxValidatorMaster;

class TfrmVariableList : public QDialog {
 public:
  // centreOn: the window it is centred over (the wizard), or none.
  explicit TfrmVariableList(QWidget* centreOn = nullptr);

  // The table shown (not owned); without one the window closes when shown.
  void SetValidator(TVxValidatorMaster* validator) { validator_ = validator; }
  QTableWidget* Grid() const { return oStrGrid; }

  // Double click on a cell: rename (name column) or change (value column).
  void oStrGridDblClick(int row, int column);
  // Delete key on the current cell: delete (name) or empty (value), after asking.
  void oStrGridKeyUp(int key);
  // Removes a row below the fixed one.
  static void RemoveGridRow(QTableWidget* grid, int row);

  // Opens the window without waiting, on the validator (the engine's
  // ShowVariableList); a window that cannot be made is not reported.
  static void ShowFor(TVxValidatorMaster& validator, QWidget* centreOn);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  // Runs a change of the table; an error is shown and the grid stays as it was.
  bool Apply(const std::function<void()>& change);

  TVxValidatorMaster* validator_ = nullptr;
  QWidget* centreOn_ = nullptr;
  QTableWidget* oStrGrid = nullptr;
};

}  // namespace vx
