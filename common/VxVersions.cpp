// Version rules: validity, normal form, comparisons by key, file versions and
// the version in a file name.
#include "common/VxVersions.h"

#include <algorithm>
#include <vector>

#include "common/VxError.h"
#include "common/VxPaths.h"
#include "common/VxText.h"

namespace vx {

namespace {

// Reads an integer the way version parts are read; def when it is none.
int64_t IntDef(const std::string& s, int64_t def) {
  int64_t v = 0;
  return TryParseInt(s, v) ? v : def;
}

// Numeric key of a valid application version: its normal form without the dot.
// False when the key is no integer (parts far too long, or a negative minor).
bool VersionKey(const std::string& version, int64_t& key) {
  return TryParseInt(ReplaceAll(FormatVersion(version), ".", ""), key);
}

// Compares two application versions; false when either is no valid version.
template <class Cmp>
bool CompareVersions(const char* name, const std::string& a, const std::string& b, Cmp cmp) {
  return Named(name, [&] {
    int64_t ka = 0, kb = 0;
    if (!VersionValida(a) || !VersionValida(b)) return false;
    if (!VersionKey(a, ka) || !VersionKey(b, kb)) return false;
    return cmp(ka, kb);
  });
}

// Parts of a file version, or false when one of them is no integer.
bool SplitFileVersion(const std::string& version, std::vector<int64_t>& parts) {
  const std::string text = Trim(version) + ".";
  size_t start = 0;
  for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', start)) {
    int64_t v = 0;
    if (!TryParseInt(text.substr(start, dot - start), v)) return false;
    parts.push_back(v);
    start = dot + 1;
  }
  return true;
}

}  // namespace

bool VersionValida(const std::string& text) {
  return Named("VersionValida", [&] {
    const size_t p = text.find('.');
    if (p == std::string::npos) return false;
    return IntDef(text.substr(0, p), -1) != -1 && IntDef(text.substr(p + 1), -1) != -1;
  });
}

std::string FormatVersion(const std::string& text, bool minorAsTenths) {
  return Named("FormatVersion", [&] {
    if (!VersionValida(text)) Raise("La versión \"" + text + " \" no es válida.");
    const size_t p = text.find('.');
    const int64_t major = IntDef(text.substr(0, p), -1);
    const std::string minorText = text.substr(p + 1);
    int64_t minor = IntDef(minorText, -1);
    // Read as tenths, "5.1" means 5.10.
    if (minorAsTenths && minor < 10 && minorText.size() == 1) minor *= 10;
    return PonerCeros(major, 2) + "." + PonerCeros(minor, 2);
  });
}

std::string PonerCeros(const std::variant<int64_t, std::string>& value, int width) {
  return Named("PonerCeros", [&] {
    std::string s = std::holds_alternative<int64_t>(value)
                        ? std::to_string(std::get<int64_t>(value))
                        : std::get<std::string>(value);
    if (width > 0 && s.size() < static_cast<size_t>(width)) s.insert(0, width - s.size(), '0');
    return s;
  });
}

bool VersionIgual(const std::string& a, const std::string& b) {
  return CompareVersions("VersionIgual", a, b, [](int64_t x, int64_t y) { return x == y; });
}

bool VersionMayor(const std::string& a, const std::string& b) {
  return CompareVersions("VersionMayor", a, b, [](int64_t x, int64_t y) { return x > y; });
}

bool VersionMenor(const std::string& a, const std::string& b) {
  return CompareVersions("VersionMenor", a, b, [](int64_t x, int64_t y) { return x < y; });
}

bool VersionMenorIgual(const std::string& a, const std::string& b) {
  return CompareVersions("VersionMenorIgual", a, b, [](int64_t x, int64_t y) { return x <= y; });
}

int CompareFileVersions(const std::string& a, const std::string& b) {
  std::vector<int64_t> pa, pb;
  if (!SplitFileVersion(a, pa) || !SplitFileVersion(b, pb)) return -1;
  const size_t n = std::max(pa.size(), pb.size());
  pa.resize(n, 0);  // a missing part counts as 0
  pb.resize(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (pb[i] < pa[i]) return 1;
    if (pb[i] > pa[i]) return 2;
  }
  return 0;
}

std::string GetVersionFromFileName(const std::string& path) {
  try {
    std::string name = Trim(ExtractFileName(path));
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.size() <= 3) return std::string();
    const std::string last = name.substr(name.size() - 4);
    return FormatVersion(last.substr(0, 2) + "." + last.substr(2));
  } catch (...) {
    return std::string();
  }
}

}  // namespace vx
