// In-memory INI reader with the behaviour the company's files need: section and
// key names without case, repeated keys kept, lines without "=" kept (a pack's
// script section is a list of lines), values returned as written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// How large a file read whole may be: anything larger than any real file of
// its kind is refused, with a message that says so, before it costs memory.
// 0: no limit.
struct TVxIniLimits {
  int64_t maxBytes = int64_t{1} << 20;  // 1 MiB: a configuration or settings file
  int64_t maxLineBytes = 0;
};

class TVxIniFile {
 public:
  TVxIniFile() = default;
  // Parses text already decoded to UTF-8.
  static TVxIniFile FromText(std::string_view text);
  // Reads a file (decoded with DecodeToolText). Raises EVxError when it cannot
  // be read, or when it (or one of its lines) is larger than limits allow.
  static TVxIniFile FromFile(const std::string& path, const TVxIniLimits& limits = {});

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // First occurrence of key in the first section of that name; def when absent.
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& def) const;
  // Every non-blank, non-comment line of the section in file order, as written
  // (trimmed), including repeated keys and lines without "=".
  std::vector<std::string> ReadSectionLines(std::string_view section) const;
  // The same lines, moved out of the reader (the section is left empty).
  std::vector<std::string> TakeSectionLines(std::string_view section);
  // Section names in file order, as written.
  std::vector<std::string> SectionNames() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::string> lines;
  };
  const Section* Find(std::string_view section) const;
  // Parses text; a line longer than maxLineBytes (when not 0) raises, naming path.
  static TVxIniFile Parse(std::string_view text, int64_t maxLineBytes, const std::string& path);
  std::vector<Section> sections_;
};

}  // namespace vx
