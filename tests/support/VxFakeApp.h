// The application object for tests: a command line and program file chosen
// by the test, a title, termination, and message pumps that are counted and
// can run the test's own step (answering a page, pressing Cancel).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"

namespace vxtest {

class FakeApp : public vx::IVxApplication {
 public:
  FakeApp() = default;
  // Started with this command line; its first word is the program file.
  explicit FakeApp(std::vector<std::string> commandLine);

  std::vector<std::string> params;  // Params(): [0] is the program's own path
  std::string exe;                  // ExeName(): the program file
  std::string title;
  bool terminated = false;
  int pumps = 0;                 // message pumps so far
  std::function<void()> onPump;  // runs on every pump

  void ProcessMessages() override;
  bool Terminated() const override { return terminated; }
  void Terminate() override { terminated = true; }
  const std::vector<std::string>& Params() const override { return params; }
  std::string ExeName() const override { return exe; }
  void SetTitle(const std::string& text) override { title = text; }
  std::string Title() const override { return title; }
};

}  // namespace vxtest
