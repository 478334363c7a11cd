// The message boxes of the window program: the decoded box of the shared
// convention shown as a Qt dialog owned by the main window (button captions,
// default and escape buttons, icon, caption), after the main window was
// brought back from the tray.
#pragma once
#include <functional>
#include <string>

#include "common/VxMessageBox.h"

class QMessageBox;
class QWidget;

namespace vx {

class TVxQtPresenter : public IMessagePresenter {
 public:
  // owner: the window that owns every box (may be null); restore: called
  // before a box is shown to bring the owner back from the tray.
  TVxQtPresenter(std::function<QWidget*()> owner, std::function<void()> restore);
  std::string Show(const MBoxSpec& box) override;

  // Tests and the screenshot tour look at a box while it is open.
  static void SetOpenedHook(std::function<void(QMessageBox&)> hook);

 private:
  std::function<QWidget*()> owner_;
  std::function<void()> restore_;
};

// A text of ours for a Qt control: "\r\n" and "\r" become line breaks.
std::string ShownText(const std::string& text);

}  // namespace vx
