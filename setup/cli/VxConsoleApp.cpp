// The application object of setup-cli.
#include "cli/VxConsoleApp.h"

#include <signal.h>

#include <csignal>

#include "cli/VxConsoleForm.h"

namespace vx {

namespace {
// The only state the signal handler touches; ProcessMessages reads and clears it, so each
// interrupt reaches the form once.
volatile std::sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }
}  // namespace

TVxConsoleApplication::TVxConsoleApplication(std::vector<std::string> params, std::string exeName)
    : params_(std::move(params)), exeName_(std::move(exeName)) {}

void TVxConsoleApplication::ProcessMessages() {
  const bool wasInterrupted = interrupted != 0;
  interrupted = 0;
  if (form_) form_->Pump(wasInterrupted);
}

void TVxConsoleApplication::InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // SA_RESETHAND restores the default action after the first signal, so a second Ctrl+C or SIGTERM
  // ends the program instead of setting the flag again.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace vx
