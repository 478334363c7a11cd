// Splits a command line into blank-separated words; a double quote toggles a
// quoted state and stays in the word, so "a b" c gives two words.
#pragma once
#include <string>
#include <vector>

namespace vx {

// Empty list when the text holds no word.
std::vector<std::string> SplitCommandLine(const std::string& text);
// A word with every double quote removed (what the started program receives).
std::string UnquoteWord(const std::string& word);

}  // namespace vx
