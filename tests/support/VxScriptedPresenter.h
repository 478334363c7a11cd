// Message boxes for tests: every box is recorded and answered from a script,
// as a person at the screen would, or the screen fails.
#pragma once
#include <string>
#include <vector>

#include "common/VxMessageBox.h"

namespace vxtest {

class ScriptedPresenter : public vx::IMessagePresenter {
 public:
  std::vector<std::string> answers;  // the answers to the first boxes, in order
  std::string otherwise = "C";       // the answer to every later box
  bool fail = false;                 // showing fails, as without a screen
  std::vector<vx::MBoxSpec> shown;   // every box asked for, failed ones too

  std::string Show(const vx::MBoxSpec& box) override;
};

}  // namespace vxtest
