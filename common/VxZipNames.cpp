// Wildcard masks and safe entry paths of the zip component.
#include "common/VxZipNames.h"

#include <algorithm>

#include "common/VxText.h"

namespace vx {

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string Slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string_view DropFinalSlash(std::string_view s) {
  return (!s.empty() && s.back() == '/') ? s.substr(0, s.size() - 1) : s;
}

}  // namespace

bool MatchesWildcard(std::string_view text, std::string_view mask) {
  // Greedy matcher with one backtrack point for the last '*': linear in practice.
  size_t t = 0, m = 0, starM = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starT = t;
    } else if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(text[t]))) {
      ++t;
      ++m;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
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
