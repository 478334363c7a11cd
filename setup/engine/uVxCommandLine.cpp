// Command-line words of script lines, exit commands and started programs.
#include "engine/uVxCommandLine.h"

#include "common/VxText.h"
#include "core/uVxApplication.h"
#include "platform/VxPlatform.h"

namespace vx {

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (char c : text) {
    // Quotes switch quoting and stay in the word, so blanks inside them do not split: a "b c"
    // gives a and "b c"; runs of blanks give no empty words.
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    word += c;
    inWord = true;
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string UnquoteWord(const std::string& word) { return ReplaceAll(word, "\"", ""); }

int ExecuteAndWait(IVxApplication* app, const std::string& program, const std::string& parameters,
                   bool wait) {
  try {
    std::vector<std::string> args;
    for (const std::string& word : SplitCommandLine(parameters)) args.push_back(UnquoteWord(word));
    // Lets the application process messages during the run and reports false once it is
    // terminated; with no application it always reports true.
    auto pump = [app] {
      if (!app) return true;
      app->ProcessMessages();
      return !app->Terminated();
    };
    // Any non-zero result, and any exception while splitting or starting the program, come back as
    // -1.
    return Platform().Execute(UnquoteWord(program), args, wait, pump) == 0 ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

}  // namespace vx
