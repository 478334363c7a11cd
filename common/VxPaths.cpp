// Path rules: folder endings, file and folder parts, quoting.
#include "common/VxPaths.h"

#include "common/VxText.h"

namespace vx {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

// A trailing "/" or "\" is kept as it is: "C:\tmp\" stays the same, while "/a" becomes "/a/".
std::string PonerBarra(const std::string& path) {
  std::string p = Trim(path);
  if (!p.empty() && !IsSeparator(p.back())) p += '/';
  return p;
}

// Only one separator is removed, so "/a//" becomes "/a/".
std::string QuitarBarra(const std::string& path) {
  std::string p = Trim(path);
  if (!p.empty() && IsSeparator(p.back())) p.pop_back();
  return p;
}

std::string ExtractFilePath(const std::string& path) {
  const size_t p = LastSeparator(path);
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t p = LastSeparator(path);
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Examples, after trimming: C:/Program Files/x gets double quotes unless unquote is set; "abc" has
// no blank, so its quotes are always removed and it becomes abc.
std::string QuotePath(const std::string& path, bool unquote) {
  std::string p = Trim(path);
  if (p.empty()) return p;
  if (p.find(' ') != std::string::npos) {
    if (!unquote && p.front() != '"' && p.back() != '"') p = "\"" + p + "\"";
  } else {
    unquote = true;  // a path without blanks needs no quotes
  }
  if (unquote && p.size() >= 2 && p.front() == '"' && p.back() == '"')
    p = p.substr(1, p.size() - 2);
  return p;
}

}  // namespace vx
