// In-memory INI reader with the behaviour the company's files need: section and
// key names without case, repeated keys kept, lines without "=" kept (a pack's
// script section is a list of lines), values returned as written.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TVxIniFile {
 public:
  TVxIniFile() = default;
  // Parses text already decoded to UTF-8.
  static TVxIniFile FromText(std::string_view text);
  // Reads a file (decoded with DecodeToolText). Raises EVxError when it cannot be read.
  static TVxIniFile FromFile(const std::string& path);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // First occurrence of key in the first section of that name; def when absent.
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& def) const;
  // Every non-blank, non-comment line of the section in file order, as written
  // (trimmed), including repeated keys and lines without "=".
  std::vector<std::string> ReadSectionLines(std::string_view section) const;
  // Section names in file order, as written.
  std::vector<std::string> SectionNames() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::string> lines;
  };
  const Section* Find(std::string_view section) const;
  std::vector<Section> sections_;
};

}  // namespace vx
