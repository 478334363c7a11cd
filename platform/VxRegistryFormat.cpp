// The text format of the registry store: parsing and writing registry export
// text, value data encoding, and key operations on the parsed document.
#include <cstdio>
#include <cstdlib>

#include "common/VxText.h"
#include "platform/VxRegistryStore.h"
#include "platform/VxUtf16.h"

namespace vx {

namespace {

// FormatRegText writes this first. The parser skips it, and REGEDIT4, only before the first
// section.
const char kHeader[] = "Windows Registry Editor Version 5.00";

std::vector<std::string> KeyParts(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string part = Trim(path.substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return out;
}

// The form in which key paths are compared.
std::string PathKey(std::string_view path) {
  // Case and stray backslashes are ignored: "HKEY_X\Soft\\Vx\" and "hkey_x\soft\vx" both give
  // "hkey_x\soft\vx".
  auto parts = KeyParts(path);
  return LowerAscii(JoinParts(parts, parts.size()));
}

bool IsAtOrBelow(std::string_view sectionPath, const std::string& key) {
  std::string k = PathKey(sectionPath);
  // Requiring a backslash after the prefix keeps a\bc from counting as below a\b.
  return k == key ||
         (k.size() > key.size() && k.compare(0, key.size(), key) == 0 && k[key.size()] == '\\');
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // Only backslash and quote are escaped and control characters pass unchanged, which is why
    // EncodeRegString switches to hex for them.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Reads a quoted text at s[0] ('"'); pos receives the index after the closing quote.
bool Unquote(std::string_view s, std::string& out, size_t& pos) {
  out.clear();
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[++i];
    } else if (s[i] == '"') {
      pos = i + 1;
      return true;
    } else {
      out += s[i];
    }
  }
  return false;
}

// "41,00,42,00": bytes of one or two hex digits separated by commas.
bool ParseHexBytes(std::string_view list, std::string& bytes) {
  bytes.clear();
  if (Trim(list).empty()) return true;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string item = Trim(list.substr(start, end - start));
    char* stop = nullptr;
    unsigned long v = std::strtoul(item.c_str(), &stop, 16);
    // Each item must be one or two hex digits. Signs are rejected because strtoul would accept
    // them, and an empty item, as from a trailing comma, fails the whole list.
    if (item.empty() || item.size() > 2 || *stop != '\0' || item[0] == '-' || item[0] == '+')
      return false;
    bytes += static_cast<char>(v);
    start = end + 1;
  }
  return true;
}

uint64_t LittleEndian(std::string_view bytes) {
  uint64_t v = 0;
  // The first byte is the least significant, so 01,02 gives 0x0201, which is 513.
  for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

}  // namespace

RegSection* RegDocument::FindSection(std::string_view path) {
  std::string key = PathKey(path);
  // Linear search. When several sections spell the same path, the first one wins.
  for (RegSection& s : sections)
    if (PathKey(s.path) == key) return &s;
  return nullptr;
}

RegEntry* RegDocument::FindValue(RegSection& section, std::string_view name) {
  for (RegEntry& e : section.entries)
    if (e.isValue && SameText(e.name, name)) return &e;
  return nullptr;
}

bool RegDocument::KeyExists(std::string_view path) const {
  std::string key = PathKey(path);
  // A key with no block of its own still exists when any section lies below it.
  for (const RegSection& s : sections)
    if (IsAtOrBelow(s.path, key)) return true;
  return false;
}

// Walks the path level by level below the root, finding or creating each block. A created block
// goes after the last block at or below its parent, so a subtree stays together: with
// HKCU\Software at index 3 and HKCU\Software\Other at 4, HKCU\Software\Vx is inserted at 5.
RegSection& RegDocument::EnsureSection(std::string_view path) {
  std::vector<std::string> parts = KeyParts(path);
  std::string spelling = parts.empty() ? std::string() : parts[0];
  RegSection* section = nullptr;
  // The root alone gets no block of its own; every key below it does.
  for (size_t depth = 2; depth <= parts.size(); ++depth) {
    std::string prefix = JoinParts(parts, depth);
    section = FindSection(prefix);
    if (!section) {
      std::string parentKey = PathKey(spelling);
      size_t at = sections.size();
      for (size_t i = 0; i < sections.size(); ++i)
        if (IsAtOrBelow(sections[i].path, parentKey)) at = i + 1;
      RegSection created;
      // The parent part keeps the spelling of the existing block, and the new part keeps the
      // caller's spelling.
      created.path = spelling + "\\" + parts[depth - 1];
      section = &*sections.insert(sections.begin() + static_cast<long>(at), std::move(created));
    }
    spelling = section->path;
  }
  // Reached when the path has fewer than two parts.
  if (!section) {  // a bare root: keep it as its own block
    section = FindSection(spelling);
    if (!section) {
      sections.push_back(RegSection{spelling, {}});
      section = &sections.back();
    }
  }
  return *section;
}

bool RegDocument::DeleteKey(std::string_view path) {
  std::string key = PathKey(path);
  size_t before = sections.size();
  // Removes the key with all its subkeys, and returns false when nothing matched.
  std::erase_if(sections, [&](const RegSection& s) { return IsAtOrBelow(s.path, key); });
  return sections.size() != before;
}

RegDocument ParseRegText(std::string_view text) {
  std::string decoded;
  // A UTF-16LE byte-order mark causes the text to be converted to UTF-8, while a UTF-8 mark is
  // only dropped.
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
      static_cast<unsigned char>(text[1]) == 0xFE) {
    decoded = Utf16LeToUtf8(text.substr(2));
    text = decoded;
  } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  std::vector<std::string> lines = SplitLines(text);
  RegDocument doc;
  RegSection* current = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = Trim(lines[i]);
    if (t.empty() || (!current && (t == kHeader || t == "REGEDIT4"))) continue;
    if (t.front() == '[' && t.back() == ']') {
      std::string path = t.substr(1, t.size() - 2);
      // "[-Key]" is a deletion in an import file: nothing to keep.
      current = path.empty() || path[0] == '-' ? nullptr : doc.FindSection(path);
      if (!current && !path.empty() && path[0] != '-') {
        doc.sections.push_back(RegSection{Trim(path), {}});
        current = &doc.sections.back();
      }
      continue;
    }
    if (!current) continue;
    std::string name;
    size_t pos = 0;
    bool isValue = false;
    if (t[0] == '@') {
      pos = 1;
      isValue = true;
    } else if (t[0] == '"') {
      isValue = Unquote(t, name, pos);
    }
    // A line that is not name=data, such as a comment, is kept as a non-value entry holding its
    // untrimmed text, so FormatRegText writes it back unchanged.
    size_t eq = isValue ? t.find_first_not_of(" \t", pos) : std::string::npos;
    if (eq == std::string::npos || t[eq] != '=') {
      current->entries.push_back(RegEntry{false, "", lines[i]});
      continue;
    }
    std::string data = Trim(std::string_view(t).substr(eq + 1));
    // Hex data may run over several lines, each but the last ending with "\".
    while (StartsWithNoCase(data, "hex") && !data.empty() && data.back() == '\\' &&
           i + 1 < lines.size()) {
      // Drops the trailing backslash and appends the next trimmed line: "hex(2):41,00,\" followed
      // by "  42,00" becomes "hex(2):41,00,42,00".
      data.pop_back();
      data += Trim(lines[++i]);
    }
    // A later value with the same name overwrites the earlier one in its position.
    RegEntry* existing = doc.FindValue(*current, name);
    if (data == "-") {  // deletion marker of an import file
      if (existing)
        current->entries.erase(current->entries.begin() + (existing - current->entries.data()));
    } else if (existing) {
      existing->data = data;
    } else {
      current->entries.push_back(RegEntry{true, name, data});
    }
  }
  return doc;
}

std::string FormatRegText(const RegDocument& doc) {
  // Output is the header and a blank line, then for each section its header, its entries and a
  // blank line. The default value is written as @.
  std::string out = std::string(kHeader) + "\n\n";
  for (const RegSection& s : doc.sections) {
    out += "[" + s.path + "]\n";
    for (const RegEntry& e : s.entries) {
      if (!e.isValue)
        out += e.data;
      else
        out += (e.name.empty() ? std::string("@") : Quote(e.name)) + "=" + e.data;
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

std::string EncodeRegString(std::string_view value) {
  bool plain = true;
  for (char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) plain = false;
  if (plain) return Quote(value);
  // Text with a control character is stored as hex(1) UTF-16LE bytes plus a two-byte zero
  // terminator: "a" followed by a newline becomes hex(1):61,00,0a,00,00,00,00,00.
  std::string bytes = Utf8ToUtf16Le(value) + std::string(2, '\0');
  std::string out = "hex(1):";
  for (size_t i = 0; i < bytes.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
    out += (i ? "," : "") + std::string(hex);
  }
  return out;
}

bool DecodeRegData(std::string_view data, std::string& value) {
  if (!data.empty() && data[0] == '"') {
    size_t pos = 0;
    // Anything but blanks after the closing quote makes the data invalid.
    return Unquote(data, value, pos) && Trim(data.substr(pos)).empty();
  }
  if (StartsWithNoCase(data, "dword:")) {
    std::string digits = Trim(data.substr(6));
    unsigned long long v = std::strtoull(digits.c_str(), nullptr, 16);
    // The strtoull result is used only after these checks. At most eight hex digits keeps it
    // within 32 bits, so dword:ff gives "255".
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return false;
    value = std::to_string(v);
    return true;
  }
  size_t colon = data.find(':');
  if (colon == std::string_view::npos) return false;
  std::string type = LowerAscii(data.substr(0, colon));
  std::string bytes;
  if (!ParseHexBytes(data.substr(colon + 1), bytes)) return false;
  // hex(1) and hex(2) give text. hex(b) needs exactly eight bytes and hex(4) exactly four, read as
  // little-endian numbers. Any other type fails.
  if (type == "hex(1)" || type == "hex(2)") {
    value = Utf16LeToUtf8(bytes, true);
    return true;
  }
  if (type == "hex(b)" && bytes.size() == 8) {
    value = std::to_string(LittleEndian(bytes));
    return true;
  }
  if (type == "hex(4)" && bytes.size() == 4) {
    value = std::to_string(LittleEndian(bytes));
    return true;
  }
  return false;
}

}  // namespace vx
