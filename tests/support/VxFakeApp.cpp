/*
 * Takes the program file from the command line's first word, and counts every message pump before
 * running the test's hook.
 */
#include "support/VxFakeApp.h"

#include <utility>

namespace vxtest {

FakeApp::FakeApp(std::vector<std::string> commandLine) : params(std::move(commandLine)) {
  if (!params.empty()) exe = params.front();
}

void FakeApp::ProcessMessages() {
  ++pumps;
  if (onPump) onPump();
}

}  // namespace vxtest
