// Command-line words of script lines, exit commands and started programs.
#include "engine/uVxCommandLine.h"

#include "common/VxText.h"

namespace vx {

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (char c : text) {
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

}  // namespace vx
