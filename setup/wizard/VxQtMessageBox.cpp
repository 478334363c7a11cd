// Message boxes as Qt dialogs.
#include "wizard/VxQtMessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "common/VxText.h"

namespace vx {

namespace {
// One hook is shared by every presenter, kept in a function-local static; SetOpenedHook replaces
// it and an empty function switches it off.
std::function<void(QMessageBox&)>& OpenedHook() {
  static std::function<void(QMessageBox&)> hook;
  return hook;
}

// MBoxIcon::None and any value outside the switch fall through to NoIcon.
QMessageBox::Icon QtIcon(MBoxIcon icon) {
  switch (icon) {
    case MBoxIcon::Exclamation:
      return QMessageBox::Warning;
    case MBoxIcon::Information:
      return QMessageBox::Information;
    case MBoxIcon::Question:
      return QMessageBox::Question;
    case MBoxIcon::Stop:
      return QMessageBox::Critical;
    case MBoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

constexpr unsigned kFlagTopmost = 0x40000;
}  // namespace

std::string ShownText(const std::string& text) {
  return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
}

TVxQtPresenter::TVxQtPresenter(std::function<QWidget*()> owner, std::function<void()> restore)
    : owner_(std::move(owner)), restore_(std::move(restore)) {}

void TVxQtPresenter::SetOpenedHook(std::function<void(QMessageBox&)> hook) {
  OpenedHook() = std::move(hook);
}

std::string TVxQtPresenter::Show(const MBoxSpec& box) {
  // The owner is brought back from the tray first, so the box opens over a visible window.
  if (restore_) restore_();
  QWidget* owner = owner_ ? owner_() : nullptr;
  QMessageBox dialog(QtIcon(box.icon), QString::fromStdString(box.caption),
                     QString::fromStdString(ShownText(box.text)), QMessageBox::NoButton, owner);
  // Plain text keeps "<" and "&" in messages from being read as markup.
  dialog.setTextFormat(Qt::PlainText);
  if (box.flags & kFlagTopmost) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  const std::vector<std::string> labels = MBoxButtonLabels(box.buttons);
  const std::string escapeAnswer = MBoxEscapeAnswer(box.buttons);
  std::vector<std::pair<QAbstractButton*, std::string>> answers;
  for (size_t i = 0; i < labels.size(); ++i) {
    const std::string answer = MBoxAnswerOf(box.buttons, static_cast<int>(i));
    // Every button keeps the order of its set: the role only places it.
    QPushButton* button =
        dialog.addButton(QString::fromStdString(labels[i]), QMessageBox::ActionRole);
    answers.emplace_back(button, answer);
    // defaultButton is an index into the set: 1 makes the second label's button the default.
    if (static_cast<int>(i) == box.defaultButton) dialog.setDefaultButton(button);
    if (answer == escapeAnswer) dialog.setEscapeButton(button);
  }
  if (OpenedHook()) {
    // The zero timer fires only once exec() below is running its loop, so the hook sees the box
    // open; the hook is read again there in case it was cleared meanwhile.
    QTimer::singleShot(0, &dialog, [&dialog] {
      if (OpenedHook()) OpenedHook()(dialog);
    });
  }
  dialog.exec();
  QAbstractButton* clicked = dialog.clickedButton();
  // The pressed button is looked up by pointer among those added, and its answer returned.
  for (const auto& [button, answer] : answers)
    if (button == clicked) return answer;
  return escapeAnswer;  // closed by the window's close button
}

}  // namespace vx
