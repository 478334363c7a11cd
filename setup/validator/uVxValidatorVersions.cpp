// Version numbers: application versions (major.minor, normal form 05.10,
// compared by the integer of the normal form without its dot), file versions
// (dotted parts compared one by one), and the version in pack file names.
#include <charconv>

#include "common/VxError.h"
#include "common/VxText.h"
#include "validator/uVxValidatorMaster.h"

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
  return TryParseInt(ReplaceAll(TVxValidatorMaster::FormatVersion(version), ".", ""), key);
}

// Compares two application versions; false when either is no valid version.
template <class Cmp>
bool CompareVersions(const char* name, const std::string& a, const std::string& b, Cmp cmp) {
  return Named(name, [&] {
    int64_t ka = 0, kb = 0;
    if (!TVxValidatorMaster::VersionValida(a) || !TVxValidatorMaster::VersionValida(b))
      return false;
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

bool TVxValidatorMaster::VersionValida(const std::string& text) {
  return Named("VersionValida", [&] {
    const size_t p = text.find('.');
    if (p == std::string::npos) return false;
    return IntDef(text.substr(0, p), -1) != -1 && IntDef(text.substr(p + 1), -1) != -1;
  });
}

std::string TVxValidatorMaster::FormatVersion(const std::string& text, bool minorAsTenths) {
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

std::string TVxValidatorMaster::PonerCeros(const std::variant<int64_t, std::string>& value,
                                           int width) {
  return Named("PonerCeros", [&] {
    std::string s = std::holds_alternative<int64_t>(value)
                        ? std::to_string(std::get<int64_t>(value))
                        : std::get<std::string>(value);
    if (width > 0 && s.size() < static_cast<size_t>(width)) s.insert(0, width - s.size(), '0');
    return s;
  });
}

bool TVxValidatorMaster::VersionIgual(const std::string& a, const std::string& b) {
  return CompareVersions("VersionIgual", a, b, [](int64_t x, int64_t y) { return x == y; });
}

bool TVxValidatorMaster::VersionMayor(const std::string& a, const std::string& b) {
  return CompareVersions("VersionMayor", a, b, [](int64_t x, int64_t y) { return x > y; });
}

bool TVxValidatorMaster::VersionMenor(const std::string& a, const std::string& b) {
  return CompareVersions("VersionMenor", a, b, [](int64_t x, int64_t y) { return x < y; });
}

bool TVxValidatorMaster::VersionMenorIgual(const std::string& a, const std::string& b) {
  return CompareVersions("VersionMenorIgual", a, b, [](int64_t x, int64_t y) { return x <= y; });
}

int TVxValidatorMaster::CompareFileVersions(const std::string& a, const std::string& b) {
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

std::string TVxValidatorMaster::GetFileVersion(const std::string& path) {
  return Named("GetFileVersion", [&] {
    std::string v = Platform().FileVersion(path);
    const size_t paren = v.find('(');
    if (paren != std::string::npos) v = Trim(v.substr(0, paren));  // "6.0.1 (build)"
    for (char& c : v)
      if (c == ',' || c == '_' || c == '-') c = '.';
    return v;
  });
}

std::string TVxValidatorMaster::GetPackFileName(const std::string& version) const {
  if (!VersionValida(version)) return "";
  return GetVariable("appcode") + ReplaceAll(FormatVersion(version), ".", "") + ".zip";
}

std::string TVxValidatorMaster::GetPackVersion(const std::string& fileName) const {
  try {
    const std::string u = UpperAscii(Trim(fileName));
    int64_t digits = 0;
    if (u.size() != 10 || u.substr(6) != ".ZIP" ||
        u.substr(0, 2) != UpperAscii(GetVariable("appcode")) ||
        !TryParseInt(u.substr(2, 4), digits))
      return std::string();
    return u.substr(2, 2) + "." + u.substr(4, 2);
  } catch (...) {
    return std::string();
  }
}

std::string TVxValidatorMaster::GetVersionFromFileName(const std::string& path) {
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

std::string TVxValidatorMaster::ReadVersionFromFile(const std::string& path) {
  try {
    auto file = Platform().Open(path, OpenMode::Read);
    if (!file) return std::string();
    // Only the first line matters; a version file is a few bytes.
    std::string bytes(4096, '\0');
    const int64_t n = file->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    file->Close();
    if (n <= 0) return std::string();
    bytes.resize(static_cast<size_t>(n));
    const std::vector<std::string> lines = SplitLines(DecodeToolText(bytes));
    if (lines.empty()) return std::string();
    return FormatVersion(lines.front(), true);
  } catch (...) {
    return std::string();
  }
}

bool TVxValidatorMaster::IsZipLibraryCurrent() const {
  try {
    const std::string path = GetSpecialWindowsFolder(51) + kZipLibraryFile;
    if (!ExisteFichero(path)) return false;
    const int cmp = CompareFileVersions(GetFileVersion(path), kZipLibraryMinVersion);
    return cmp == 0 || cmp == 1;
  } catch (...) {
    return false;
  }
}

bool TVxValidatorMaster::IsZipComponentAvailable() const {
  // The zip component is built into the program and is checked by creating it
  // where it is used; until it is, it counts as available.
  return true;
}

}  // namespace vx
