// The application exception hook: any error that escapes start-up or the run
// is shown in one error box, and the application is asked to end.
#pragma once
#include <exception>
#include <string>

namespace vx {

class IVxApplication;

// Closing sentence added under every fatal message.
inline constexpr const char* kFatalClosing = "El programa no puede continuar y se cerrará.";

// The box text: the message cut to its first 255 characters, a carriage
// return and the closing sentence.
std::string FatalMessageText(const std::string& message);

// Shows the fatal box (type "E", "AC") and terminates the application.
void HandleException(const std::string& message);

class TVxGlobalExceptionObjet {
 public:
  explicit TVxGlobalExceptionObjet(IVxApplication* app) : app_(app) {}
  // The application's exception handler.
  void HandleException(const void* sender, std::exception_ptr error);

 private:
  IVxApplication* app_;
};

}  // namespace vx
