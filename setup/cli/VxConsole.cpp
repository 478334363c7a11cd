// The terminal of setup-cli.
#include "cli/VxConsole.h"

#include <cctype>
#include <istream>
#include <ostream>

#include "common/VxText.h"

namespace vx {

TVxConsole::TVxConsole(std::istream& in, std::ostream& out, std::ostream& err, bool interactive,
                       bool terminal)
    : in_(in), out_(out), err_(err), interactive_(interactive), terminal_(terminal) {}

std::string TVxConsole::AsLines(const std::string& text) {
  // Messages use "\r" as a line break (as in the mBox texts), so CR and CRLF both become LF.
  std::string lines = ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
  // A message's own final line break (the update site's error texts keep
  // theirs) would print as an empty line after it.
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  return lines;
}

// Ends a progress line drawn with "\r", so the next output starts on a fresh line.
void TVxConsole::EndProgressLine() {
  if (!progressOpen_) return;
  out_ << "\n";
  progressOpen_ = false;
}

void TVxConsole::Line(const std::string& text) {
  EndProgressLine();
  out_ << AsLines(text) << "\n" << std::flush;
}

void TVxConsole::ErrorLine(const std::string& text) {
  EndProgressLine();
  // Flushes standard output first, so the two streams keep their order on a shared terminal.
  out_ << std::flush;
  err_ << AsLines(text) << "\n" << std::flush;
}

void TVxConsole::Status(const std::string& text) {
  // Only text starting with '@' is progress. Any other status prints as a line and resets the
  // repeat filter.
  if (text.empty() || text[0] != '@') {
    lastProgress_.clear();
    Line(text);
    return;
  }
  const std::string shown = AsLines(text.substr(1));
  if (terminal_) {
    // Redraws the same line: "\r" returns to its start and ESC [K clears what is left of the
    // longer previous text.
    out_ << "\r" << shown << "\x1b[K" << std::flush;
    progressOpen_ = true;
    return;
  }
  std::string key;
  // Without a terminal, digits are dropped to form the key, and a line prints only when the rest
  // changes. So "Descargando 10%" prints, and "Descargando 20%" after it does not.
  for (char c : shown)
    if (!std::isdigit(static_cast<unsigned char>(c))) key += c;
  if (key == lastProgress_) return;
  lastProgress_ = key;
  out_ << shown << "\n" << std::flush;
}

std::optional<std::string> TVxConsole::Ask(const std::string& prompt) {
  EndProgressLine();
  out_ << AsLines(prompt) << std::flush;
  std::string line;
  // At end of input or on a read error, a line break keeps later output on its own line. nullopt
  // tells the caller there was no answer.
  if (!std::getline(in_, line)) {
    out_ << "\n" << std::flush;
    return std::nullopt;
  }
  return Trim(line);
}

}  // namespace vx
