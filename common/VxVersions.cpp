// The company's application versions.
#include "common/VxVersions.h"

#include <cstdint>

#include "common/VxError.h"
#include "common/VxText.h"

namespace vx {

namespace {

int64_t IntDef(const std::string& s, int64_t def) {
  int64_t v = 0;
  return TryParseInt(s, v) ? v : def;
}

std::string TwoDigits(int64_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return s;
}

}  // namespace

bool VersionValida(const std::string& text) {
  const size_t p = text.find('.');
  if (p == std::string::npos) return false;
  return IntDef(text.substr(0, p), -1) != -1 && IntDef(text.substr(p + 1), -1) != -1;
}

std::string FormatVersion(const std::string& text, bool minorAsTenths) {
  return Named("FormatVersion", [&] {
    if (!VersionValida(text)) Raise("La versión \"" + text + " \" no es válida.");
    const size_t p = text.find('.');
    const std::string minorText = text.substr(p + 1);
    int64_t minor = IntDef(minorText, -1);
    // Read as tenths, "5.1" means 5.10.
    if (minorAsTenths && minor < 10 && minorText.size() == 1) minor *= 10;
    return TwoDigits(IntDef(text.substr(0, p), -1)) + "." + TwoDigits(minor);
  });
}

}  // namespace vx
