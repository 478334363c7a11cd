/*
 * Records each form call as text such as "mode:2" or "action:Copiando#1", which tests look up with
 * Has.
 */
#include "support/VxRecordingForm.h"

#include <algorithm>

namespace vxtest {

bool RecordingForm::Has(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void RecordingForm::ShowAction(const std::string& text, int icon) {
  calls.push_back("action:" + text + "#" + std::to_string(icon));
}

void RecordingForm::SetMode(int mode) {
  calls.push_back("mode:" + std::to_string(mode));
  // The flag stays up until the test's pump handles the question and lowers it.
  if (mode == vx::pmQuestion) questionPending = true;
}

void RecordingForm::EnableCancel(bool enabled) {
  calls.push_back(std::string("cancel:") + (enabled ? "1" : "0"));
  cancelEnabled.push_back(enabled);
}

}  // namespace vxtest
