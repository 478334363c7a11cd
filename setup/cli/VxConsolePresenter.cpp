// Message boxes of setup-cli.
#include "cli/VxConsolePresenter.h"

#include "cli/VxConsole.h"
#include "common/VxText.h"

namespace vx {

namespace {
// The number, answer letter or label of a button; -1 when none matches.
int ButtonOf(const std::vector<std::string>& labels, MBoxButtons set, const std::string& reply) {
  for (size_t i = 0; i < labels.size(); ++i) {
    // A label with "í" also matches the same word typed with a plain "i".
    const std::string plain = ReplaceAll(labels[i], "í", "i");
    // A reply matches by its 1-based number, the button's answer letter or its label, all without
    // regard to case; the first button that matches wins.
    if (reply == std::to_string(i + 1) || SameText(reply, MBoxAnswerOf(set, static_cast<int>(i))) ||
        SameText(reply, labels[i]) || SameText(reply, plain))
      return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

std::string TVxConsolePresenter::AskOnTerminal(const MBoxSpec& box) {
  const std::vector<std::string> labels = MBoxButtonLabels(box.buttons);
  std::string choices;
  for (size_t i = 0; i < labels.size(); ++i)
    choices += (i ? ", " : "") + std::to_string(i + 1) + ") " + labels[i];
  console_.Line(box.caption + ":\r" + box.text);
  // A default past the last button falls back to the first one.
  const int def = box.defaultButton < static_cast<int>(labels.size()) ? box.defaultButton : 0;
  // Repeats the question until a reply matches: end of input gives the escape answer, an empty
  // reply the default button.
  for (;;) {
    const std::optional<std::string> reply = console_.Ask(choices + " [" + labels[def] + "]: ");
    if (!reply) return MBoxEscapeAnswer(box.buttons);
    if (reply->empty()) return MBoxAnswerOf(box.buttons, def);
    const int chosen = ButtonOf(labels, box.buttons, *reply);
    if (chosen >= 0) return MBoxAnswerOf(box.buttons, chosen);
  }
}

std::string TVxConsolePresenter::Show(const MBoxSpec& box) {
  if (console_.Interactive()) return AskOnTerminal(box);
  // A box with only OK goes to standard output and returns "A" without asking.
  if (box.buttons == MBoxButtons::OK) {
    console_.Line(box.caption + ":\r" + box.text);
    return "A";
  }
  const std::string answer = MBoxEscapeAnswer(box.buttons);
  const std::vector<std::string> labels = MBoxButtonLabels(box.buttons);
  std::string label = answer;
  // Finds the label of the escape answer for the message; when no button gives that answer, the
  // answer code itself is shown.
  for (size_t i = 0; i < labels.size(); ++i)
    if (MBoxAnswerOf(box.buttons, static_cast<int>(i)) == answer) label = labels[i];
  console_.ErrorLine(box.caption + ":\r" + box.text + "\r(Respuesta automática: " + label + ")");
  return answer;
}

}  // namespace vx
