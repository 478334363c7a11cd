// Message boxes of setup-cli. On a terminal the box is asked; otherwise a box
// with only "Aceptar" is printed on standard output, and a box that asks for a
// decision is printed on standard error and answered with its escape button
// (Cancel, else No, else Abort, else OK).
#pragma once
#include "common/VxMessageBox.h"

namespace vx {

class TVxConsole;

class TVxConsolePresenter : public IMessagePresenter {
 public:
  explicit TVxConsolePresenter(TVxConsole& console) : console_(console) {}
  std::string Show(const MBoxSpec& box) override;

 private:
  std::string AskOnTerminal(const MBoxSpec& box);
  TVxConsole& console_;
};

}  // namespace vx
