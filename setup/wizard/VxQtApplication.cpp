// The window program's application object.
#include "wizard/VxQtApplication.h"

#include <QApplication>
#include <QString>

#include "common/VxError.h"
#include "startup/uVxExceptionHook.h"

namespace vx {

TVxQtApplication::TVxQtApplication(std::vector<std::string> params, std::string exeName)
    : params_(std::move(params)), exeName_(std::move(exeName)) {}

void TVxQtApplication::ProcessMessages() {
  // Button presses, the tray icon and repaints; the engine loops around this.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TVxQtApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

void TVxQtApplication::SetTitle(const std::string& title) {
  title_ = title;
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void GuardHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    HandleException(ErrorText(std::current_exception()));
  }
}

}  // namespace vx
