// Wildcard masks and safe entry paths of the zip component.
#include "common/VxZipNames.h"

#include <algorithm>

#include "common/VxText.h"

namespace vx {

namespace {

std::string Slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string_view DropFinalSlash(std::string_view s) {
  return (!s.empty() && s.back() == '/') ? s.substr(0, s.size() - 1) : s;
}

// The characters of a name: a UTF-8 sequence is one code point; a byte that starts no valid
// sequence stands for itself, apart from every code point.
std::u32string Chars(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80           ? 1
                       : (c >> 5) == 0x6  ? 2
                       : (c >> 4) == 0xE  ? 3
                       : (c >> 3) == 0x1E ? 4
                                          : 0;
    bool valid = len > 0 && i + len <= s.size();
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; valid && k < len; ++k) {
      const unsigned char next = static_cast<unsigned char>(s[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(char32_t(0x110000) + c);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Greedy matcher with one backtrack point for the last '*': linear in practice.
bool Matches(std::u32string_view text, std::u32string_view mask) {
  size_t t = 0, m = 0, starM = std::u32string_view::npos, starT = 0;
  while (t < text.size()) {
    if (m < mask.size() && mask[m] == U'*') {
      starM = m++;
      starT = t;
    } else if (m < mask.size() && (mask[m] == U'?' || mask[m] == text[t])) {
      ++t;
      ++m;
    } else if (starM != std::u32string_view::npos) {
      m = starM + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

}  // namespace

std::string NameKey(std::string_view name) {
  std::string key(name);
  for (size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    if (c >= 'A' && c <= 'Z') {
      key[i] = char(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < key.size()) {
      // U+00C0..U+00DE (but U+00D7, the multiplication sign) are the capitals of U+00E0..U+00FE.
      const unsigned char next = static_cast<unsigned char>(key[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) key[i + 1] = char(next + 0x20);
      if ((next & 0xC0) == 0x80) ++i;  // a continuation byte is never a letter of its own
    }
  }
  return key;
}

bool MatchesWildcard(std::string_view text, std::string_view mask) {
  const std::u32string t = Chars(NameKey(text));
  std::u32string m = Chars(NameKey(mask));
  // A final "." asks for a name without an extension ("*." and "nominas.").
  if (m.size() > 1 && m.back() == U'.' && m.find_first_not_of(U'.') != std::u32string::npos) {
    while (m.back() == U'.') m.pop_back();
    const size_t slash = t.rfind(U'/');
    if (t.find(U'.', slash == std::u32string::npos ? 0 : slash + 1) != std::u32string::npos)
      return false;
    return Matches(t, m);
  }
  // A final ".*" also matches the name without an extension: "*.*" is every name.
  if (m.size() >= 2 && m.ends_with(U".*"))
    return Matches(t, m) || Matches(t, std::u32string_view(m).substr(0, m.size() - 2));
  return Matches(t, m);
}

std::string_view EntryOwnName(std::string_view path) {
  path = DropFinalSlash(path);
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool MasksSelect(const std::vector<std::string>& masks, std::string_view storedPath,
                 bool processSubfolders) {
  if (masks.empty()) return true;
  std::string path = Slashes(storedPath);
  while (path.starts_with("./")) path.erase(0, 2);
  std::string_view whole = DropFinalSlash(path);
  bool atRoot = whole.find('/') == std::string_view::npos;
  for (const std::string& raw : masks) {
    std::string mask = Slashes(Trim(raw));
    while (mask.starts_with("./")) mask.erase(0, 2);
    if (mask.empty()) continue;
    if (mask.find('/') != std::string::npos) {
      if (MatchesWildcard(whole, DropFinalSlash(mask))) return true;
    } else if ((atRoot || processSubfolders) && MatchesWildcard(EntryOwnName(whole), mask)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> SafeEntryPath(std::string_view storedName) {
  std::string name = Slashes(storedName);
  if (name.starts_with('/')) return std::nullopt;  // absolute (also "//server/share")
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return std::nullopt;  // drive letter
  bool folder = name.ends_with('/');
  std::vector<std::string_view> parts;
  std::string_view rest = name;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;  // would climb above the target folder
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  if (out.empty()) {
    if (!folder) return std::nullopt;  // a file entry without a name
    return std::string();
  }
  if (folder) out += '/';
  return out;
}

}  // namespace vx
