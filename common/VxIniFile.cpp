// In-memory INI reader. A section runs from its "[name]" line to the next one;
// lines before the first section are ignored. When a section name is repeated,
// every lookup uses the first section of that name and the later ones are not read.
#include "common/VxIniFile.h"

#include <cstdio>
#include <memory>

#include "common/VxError.h"
#include "common/VxText.h"

namespace vx {

namespace {

bool IsComment(const std::string& line) { return line[0] == ';' || line[0] == '#'; }

bool IsSectionHeader(const std::string& line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Key of a "key=value" line (trimmed); false for lines without "=".
bool KeyOf(const std::string& line, std::string& key) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(std::string_view(line).substr(0, eq));
  return true;
}

// The line of key in lines, or nullptr.
const std::string* FindKeyLine(const std::vector<std::string>& lines, std::string_view key) {
  std::string k;
  std::string wanted = Trim(key);
  for (const std::string& line : lines)
    if (KeyOf(line, k) && SameText(k, wanted)) return &line;
  return nullptr;
}

}  // namespace

TVxIniFile TVxIniFile::FromText(std::string_view text) {
  TVxIniFile ini;
  Section* current = nullptr;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = Trim(raw);
    if (line.empty() || IsComment(line)) continue;
    if (IsSectionHeader(line)) {
      ini.sections_.push_back({Trim(std::string_view(line).substr(1, line.size() - 2)), {}});
      current = &ini.sections_.back();
    } else if (current) {
      current->lines.push_back(std::move(line));
    }
  }
  return ini;
}

TVxIniFile TVxIniFile::FromFile(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) Raise("No se puede leer el archivo " + path + ".");
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  // A folder opens but cannot be read; a read error must not pass for a short file.
  if (std::ferror(f.get())) Raise("No se puede leer el archivo " + path + ".");
  return FromText(DecodeToolText(bytes));
}

const TVxIniFile::Section* TVxIniFile::Find(std::string_view section) const {
  std::string wanted = Trim(section);
  for (const Section& s : sections_)
    if (SameText(s.name, wanted)) return &s;
  return nullptr;
}

bool TVxIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool TVxIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  return s && FindKeyLine(s->lines, key);
}

std::string TVxIniFile::ReadString(std::string_view section, std::string_view key,
                                   const std::string& def) const {
  const Section* s = Find(section);
  const std::string* line = s ? FindKeyLine(s->lines, key) : nullptr;
  if (!line) return def;
  return Trim(std::string_view(*line).substr(line->find('=') + 1));
}

std::vector<std::string> TVxIniFile::ReadSectionLines(std::string_view section) const {
  const Section* s = Find(section);
  return s ? s->lines : std::vector<std::string>{};
}

std::vector<std::string> TVxIniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) {
    bool seen = false;
    for (const std::string& n : names) seen = seen || SameText(n, s.name);
    if (!seen) names.push_back(s.name);
  }
  return names;
}

}  // namespace vx
