// What the masters and the engine need of the front end: the application
// object (message pump, termination, command line) and a label of fixed width.
// The Qt wizard and the console front end implement both.
#pragma once
#include <string>
#include <vector>

namespace vx {

// What the engine needs of the application object.
class IVxApplication {
 public:
  virtual ~IVxApplication() = default;
  // Lets the window process pending messages (button presses reach the engine here).
  virtual void ProcessMessages() = 0;
  virtual bool Terminated() const = 0;
  virtual void Terminate() = 0;
  // Command-line parameters as the program got them; [0] is the program's own
  // path. Front-end options (setup-cli's "--...") are not among them.
  virtual const std::vector<std::string>& Params() const = 0;
  // Full path of the program file (ExeName of the application).
  virtual std::string ExeName() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string Title() const = 0;
  virtual void* MainWindow() const { return nullptr; }
};

// A label of fixed width whose text must be fitted (with an ellipsis).
class IVxFixedLabel {
 public:
  virtual ~IVxFixedLabel() = default;
  virtual int Width() const = 0;
  virtual int TextWidth(const std::string& text) const = 0;
  virtual void SetText(const std::string& text) = 0;
};

}  // namespace vx
