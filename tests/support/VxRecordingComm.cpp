/*
 * Records what the masters show, keeping actions and their icons in parallel lists, and decides
 * cancellation from the test's predicate.
 */
#include "support/VxRecordingComm.h"

namespace vxtest {

std::string RecordingComm::AllText() const {
  std::string all;
  for (const auto* texts : {&statuses, &actions, &logs})
    for (const std::string& s : *texts) all += s + "\n";
  return all;
}

bool RecordingComm::IsCancelled() {
  // cancelWhen is not asked again once it has said true; only UserCancel(false) clears it.
  if (!cancelled && cancelWhen && cancelWhen()) cancelled = true;
  return cancelled;
}

void RecordingComm::ShowStatus(const std::string& text) {
  statuses.push_back(text);
  if (onStatus) onStatus(text);
}

void RecordingComm::ShowAction(const std::string& text, int icon) {
  actions.push_back(text);
  actionKinds.push_back(icon);
}

std::vector<std::string> RecordingComm::SplitCommandLine(const std::string& text) {
  return splitter ? splitter(text) : std::vector<std::string>{};
}

}  // namespace vxtest
