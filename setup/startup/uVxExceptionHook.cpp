// The application exception hook of the update program.
#include "startup/uVxExceptionHook.h"

#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "engine/uVxCommInterface.h"
#include "startup/uGlobals.h"

namespace vx {

namespace {
// First n characters of a UTF-8 text (never half a character).
std::string FirstChars(const std::string& text, size_t n) {
  size_t pos = 0;
  for (size_t count = 0; pos < text.size() && count < n; ++count) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return text.substr(0, pos);
}
}  // namespace

std::string FatalMessageText(const std::string& message) {
  return FirstChars(message, 255) + "\r" + kFatalClosing;
}

static void ShowFatalAndTerminate(IVxApplication* app, const std::string& message) {
  std::string answer;
  try {
    mBox(app ? app->MainWindow() : nullptr, FatalMessageText(message), "AC", answer, "", "E");
  } catch (...) {
    // Nothing more can be shown; the program ends all the same.
  }
  if (app) app->Terminate();
}

void HandleException(const std::string& message) { ShowFatalAndTerminate(MyApplication, message); }

void TVxGlobalExceptionObjet::HandleException(const void* /*sender*/, std::exception_ptr error) {
  ShowFatalAndTerminate(app_ ? app_ : MyApplication, ErrorText(error));
}

}  // namespace vx
