// File and folder helpers over the platform.
#include "platform/VxFileHelpers.h"

#include <vector>

#include "common/VxError.h"
#include "common/VxPaths.h"
#include "common/VxText.h"
#include "common/VxVersions.h"

namespace vx {

// Returns -2 both when a mask matches nothing and when Stat finds nothing; past that point,
// FileSize alone sets the result.
int64_t GetFileSize(const std::string& path, FileAttrs* attrs, bool exclusive) {
  return Named("GetFileSize", [&]() -> int64_t {
    std::string found = path;
    // Any '*' or '?' makes the path a mask; the POSIX Glob lists names in sorted order, so front()
    // is the first match in that order.
    if (path.find_first_of("*?") != std::string::npos) {
      const std::vector<std::string> matches = Platform().Glob(path);
      if (matches.empty()) return -2;
      found = matches.front();
    }
    const FileAttrs a = Platform().Stat(found);
    if (!a.exists) return -2;
    // attrs is written only for a file that exists.
    if (attrs) *attrs = a;
    return Platform().FileSize(found, exclusive);
  });
}

bool IsFileInUse(const std::string& path) {
  // A missing file gives -2, so it counts as not in use.
  return Named("IsFileInUse", [&] { return GetFileSize(path, nullptr, true) == -1; });
}

bool ExisteFichero(const std::string& path) {
  // A result of -1 (present but unreadable) still counts as existing.
  return Named("ExisteFichero", [&] { return GetFileSize(path, nullptr, false) != -2; });
}

bool ExisteDirectorio(const std::string& path) {
  return Named("ExisteDirectorio", [&] {
    const FileAttrs a = Platform().Stat(path);
    return a.exists && a.isDirectory;
  });
}

bool EnsureFolder(const std::string& path) {
  try {
    if (ExisteDirectorio(path)) return true;
    const std::string target = QuitarBarra(path);
    if (target.empty()) return false;
    // Create every missing folder from the top down.
    for (size_t p = target.find('/', 1);; p = target.find('/', p + 1)) {
      const std::string part = p == std::string::npos ? target : target.substr(0, p);
      if (!ExisteDirectorio(part)) Platform().CreateFolder(part);
      if (p == std::string::npos) break;
    }
    return ExisteDirectorio(path);
  } catch (...) {
    return false;
  }
}

std::string GetBeautifulPath(const std::string& path) {
  return Named("GetBeautifulPath", [&] {
    const std::string p = Trim(path);
    // A blank path stays empty rather than gaining a "/", so two blank paths compare equal in
    // DirectoriosIguales.
    if (p.empty()) return p;
    return PonerBarra(Platform().LongPath(p));
  });
}

bool DirectoriosIguales(const std::string& a, const std::string& b) {
  return Named("DirectoriosIguales",
               [&] { return UpperAscii(GetBeautifulPath(a)) == UpperAscii(GetBeautifulPath(b)); });
}

std::string GetFileVersion(const std::string& path) {
  return Named("GetFileVersion", [&] {
    std::string v = Platform().FileVersion(path);
    const size_t paren = v.find('(');
    // "6,0,1 (x)" keeps "6,0,1" here and becomes "6.0.1" below.
    if (paren != std::string::npos) v = Trim(v.substr(0, paren));  // "6.0.1 (build)"
    for (char& c : v)
      if (c == ',' || c == '_' || c == '-') c = '.';
    return v;
  });
}

std::string ReadVersionFromFile(const std::string& path) {
  try {
    auto file = Platform().Open(path, OpenMode::Read);
    if (!file) return std::string();
    // Only the first line matters; a version file is a few bytes.
    std::string bytes(4096, '\0');
    const int64_t n = file->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    file->Close();
    // Covers both a read error (-1) and an empty file.
    if (n <= 0) return std::string();
    bytes.resize(static_cast<size_t>(n));
    const std::vector<std::string> lines = SplitLines(DecodeToolText(bytes));
    if (lines.empty()) return std::string();
    return FormatVersion(lines.front(), true);
  } catch (...) {
    return std::string();
  }
}

}  // namespace vx
