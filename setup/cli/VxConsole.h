// The terminal of setup-cli: prints messages (a "\r" inside a message is a
// line break), status lines (a status starting with "@" overwrites the
// previous one on a terminal) and reads answers.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace vx {

class TVxConsole {
 public:
  // interactive: answers are read from 'in'; terminal: 'out' is a terminal.
  TVxConsole(std::istream& in, std::ostream& out, std::ostream& err, bool interactive,
             bool terminal);

  bool Interactive() const { return interactive_; }
  // One message; every "\r" (or "\r\n") becomes a line break.
  void Line(const std::string& text);
  void ErrorLine(const std::string& text);
  // A status line; "@text" replaces the previous "@" line on a terminal; on a
  // pipe, repeated progress lines that differ only in their numbers are skipped.
  void Status(const std::string& text);
  // Prints the prompt and reads one line; nullopt at the end of the input.
  std::optional<std::string> Ask(const std::string& prompt);

  // Message text as lines for the console.
  static std::string AsLines(const std::string& text);

 private:
  void EndProgressLine();
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool interactive_;
  bool terminal_;
  bool progressOpen_ = false;  // a "\r" status line waits for its line end
  std::string lastProgress_;   // last "@" line printed on a pipe, digits removed
};

}  // namespace vx
