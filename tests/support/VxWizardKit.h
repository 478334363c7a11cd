// Support for driving the window program (the window tests and the
// screenshot tour): one Qt application per test process
// (offscreen unless the test runs on a display), message boxes answered by
// their button captions and recorded, and waiting while the window works.
// Header-only: the window tests link the window's library themselves.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "wizard/VxQtApplication.h"
#include "wizard/VxQtMessageBox.h"
#include "wizard/frmVxSetupForm.h"

namespace vxtest {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "vx-window-test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt's own globals are gone by the time statics end.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the window's events until done() holds; false after the time-out.
template <class F>
bool WaitFor(F done, int milliseconds = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// The run happens inside the window's start timer, and the engine waits for
// a person inside it: a step is done from there, once, the first time its
// moment comes while events run.
inline void When(QObject* owner, std::function<bool()> moment, std::function<void()> step) {
  auto* timer = new QTimer(owner);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, moment, step] {
    if (!moment()) return;
    timer->stop();
    timer->deleteLater();
    step();
  });
  timer->start();
}

// Waits for the window's run to end on its end panel. A run left waiting for
// an answer the test does not give is ended as a closing program ends it (the
// engine cancels), and that is a failure.
inline bool WaitForEndPanel(vx::TVxSetupForm& form, vx::TVxQtApplication& app) {
  QTimer watchdog;
  watchdog.setSingleShot(true);
  bool stuck = false;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    stuck = true;
    app.Terminate();
  });
  watchdog.start(60000);
  const bool ended =
      WaitFor([&] { return form.RunFinished() && form.CurrentMode() == vx::pmEnd; }, 90000);
  EXPECT_FALSE(stuck) << "the run waited for an answer that never came";
  return ended && !stuck;
}

// A message box as it was shown.
struct ShownBox {
  std::string caption, text;
  std::vector<std::string> buttons;  // captions, in order
  std::string defaultButton, escapeButton;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the boxes the window opens: each by the button caption given, in
// order ("" presses Escape); later boxes get the last answer.
class BoxAnswers {
 public:
  explicit BoxAnswers(std::deque<std::string> answers = {}) : answers_(std::move(answers)) {
    vx::TVxQtPresenter::SetOpenedHook([this](QMessageBox& box) { Answer(box); });
  }
  ~BoxAnswers() { vx::TVxQtPresenter::SetOpenedHook(nullptr); }
  void Then(const std::string& answer) { answers_.push_back(answer); }
  std::vector<ShownBox> shown;

 private:
  void Answer(QMessageBox& box) {
    ShownBox seen{
        box.windowTitle().toStdString(), box.text().toStdString(), {}, {}, {}, box.icon()};
    for (QAbstractButton* b : box.buttons()) seen.buttons.push_back(b->text().toStdString());
    if (box.defaultButton()) seen.defaultButton = box.defaultButton()->text().toStdString();
    if (box.escapeButton()) seen.escapeButton = box.escapeButton()->text().toStdString();
    shown.push_back(seen);
    std::string answer = last_;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    last_ = answer;
    for (QAbstractButton* b : box.buttons()) {
      if (!answer.empty() && b->text().toStdString() == answer) {
        b->click();
        return;
      }
    }
    box.reject();  // Escape
  }
  std::deque<std::string> answers_;
  std::string last_;
};

}  // namespace vxtest
