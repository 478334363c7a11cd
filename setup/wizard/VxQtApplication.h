// The application object of the window program: start-up parameters, the
// program path, the title (the tray icon's hint), and a message pump that lets
// the window's buttons reach the engine while it works.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/uVxApplication.h"

class QWidget;

namespace vx {

class TVxQtApplication : public IVxApplication {
 public:
  TVxQtApplication(std::vector<std::string> params, std::string exeName);

  void ProcessMessages() override;
  bool Terminated() const override { return terminated_; }
  // Ends the message loop (or keeps it from starting).
  void Terminate() override;
  const std::vector<std::string>& Params() const override { return params_; }
  std::string ExeName() const override { return exeName_; }
  void SetTitle(const std::string& title) override;
  std::string Title() const override { return title_; }
  void* MainWindow() const override { return mainWindow_; }

  void SetMainWindow(QWidget* window) { mainWindow_ = window; }
  QWidget* MainWidget() const { return mainWindow_; }

 private:
  std::vector<std::string> params_;
  std::string exeName_;
  std::string title_;
  bool terminated_ = false;
  QWidget* mainWindow_ = nullptr;
};

// What the toolkit calls (buttons, timers, the tray, the close button) never
// lets an error through the toolkit: it goes to the program's exception hook,
// which shows it and ends the program (a run in progress is then undone).
void GuardHandler(const std::function<void()>& handler);

}  // namespace vx
