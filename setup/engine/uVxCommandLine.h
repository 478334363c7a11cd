// Splits a command line into blank-separated words; a double quote toggles a
// quoted state and stays in the word, so "a b" c gives two words. Starts a
// program with such a parameter text.
#pragma once
#include <string>
#include <vector>

namespace vx {

// Empty list when the text holds no word.
std::vector<std::string> SplitCommandLine(const std::string& text);
// A word with every double quote removed (what the started program receives).
std::string UnquoteWord(const std::string& word);

class IVxApplication;
// Starts program (double quotes removed) with the blank-separated parameters
// (double quotes group, and are dropped); with wait, pumps app (when given)
// until the program ends or app is terminated. 0 when started, -1 otherwise.
int ExecuteAndWait(IVxApplication* app, const std::string& program, const std::string& parameters,
                   bool wait);

}  // namespace vx
