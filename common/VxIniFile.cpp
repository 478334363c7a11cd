// In-memory INI reader. A section runs from its "[name]" line to the next one;
// lines before the first section are ignored. When a section name is repeated,
// every lookup uses the first section of that name and the later ones are not read.
#include "common/VxIniFile.h"

#include <sys/stat.h>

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

// A limit as people write it: "16 MiB", "64 KiB", or bytes.
std::string LimitText(int64_t bytes) {
  if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// size < 0: not known (the file kept growing while it was read).
[[noreturn]] void RaiseTooLarge(const std::string& path, int64_t size, int64_t limit) {
  Raise("El archivo " + path + " es demasiado grande" +
        (size >= 0 ? " (" + std::to_string(size) + " bytes)" : std::string()) +
        "; no puede ocupar más de " + LimitText(limit) + ".");
}

}  // namespace

TVxIniFile TVxIniFile::FromText(std::string_view text) { return Parse(text, 0, std::string()); }

TVxIniFile TVxIniFile::Parse(std::string_view text, int64_t maxLineBytes, const std::string& path) {
  TVxIniFile ini;
  Section* current = nullptr;
  // Line by line in place: the text is never held a second time as a list of lines.
  size_t from = 0;
  for (int64_t number = 1; from < text.size(); ++number) {
    const size_t nl = text.find('\n', from);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (end > from && text[end - 1] == '\r') --end;
    const std::string_view raw = text.substr(from, end - from);
    from = nl == std::string_view::npos ? text.size() : nl + 1;
    if (maxLineBytes > 0 && static_cast<int64_t>(raw.size()) > maxLineBytes)
      Raise("La línea " + std::to_string(number) + " del archivo " + path +
            " es demasiado larga (" + std::to_string(raw.size()) +
            " bytes); una línea no puede ocupar más de " + LimitText(maxLineBytes) + ".");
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

TVxIniFile TVxIniFile::FromFile(const std::string& path, const TVxIniLimits& limits) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) Raise("No se puede leer el archivo " + path + ".");
  const int64_t max = limits.maxBytes;
  // Refused before it is read; a file that is no regular one (or grows while
  // it is read) is refused once it has passed the limit.
  struct stat st = {};
  const bool sized = ::fstat(::fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode);
  if (max > 0 && sized && st.st_size > max) RaiseTooLarge(path, st.st_size, max);
  std::string bytes;
  if (sized) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
    bytes.append(buf, n);
    if (max > 0 && static_cast<int64_t>(bytes.size()) > max) RaiseTooLarge(path, -1, max);
  }
  // A folder opens but cannot be read; a read error must not pass for a short file.
  if (std::ferror(f.get())) Raise("No se puede leer el archivo " + path + ".");
  f.reset();
  std::string text = DecodeToolText(bytes);
  std::string().swap(bytes);  // only one copy of the file's text is kept while parsing
  return Parse(text, limits.maxLineBytes, path);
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

std::vector<std::string> TVxIniFile::TakeSectionLines(std::string_view section) {
  const std::string wanted = Trim(section);
  std::vector<std::string> lines;
  for (Section& s : sections_)
    if (SameText(s.name, wanted)) {
      lines.swap(s.lines);
      break;
    }
  return lines;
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
