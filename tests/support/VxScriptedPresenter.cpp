/*
 * Answers each message box in turn: the box is recorded first, and then fail throws; otherwise box
 * n gets answers[n-1], and any box after those gets otherwise.
 */
#include "support/VxScriptedPresenter.h"

#include <stdexcept>

namespace vxtest {

std::string ScriptedPresenter::Show(const vx::MBoxSpec& box) {
  shown.push_back(box);
  if (fail) throw std::runtime_error("sin pantalla");
  if (shown.size() <= answers.size()) return answers[shown.size() - 1];
  return otherwise;
}

}  // namespace vxtest
