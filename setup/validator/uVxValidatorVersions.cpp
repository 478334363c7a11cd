// Versions that need the run's variables or folders: the version in pack file
// names of this program, and the zip library check of the simple modes. The
// version rules themselves are common/VxVersions.h.
#include "common/VxError.h"
#include "common/VxText.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

std::string TVxValidatorMaster::GetPackFileName(const std::string& version) const {
  if (!VersionValida(version)) return "";
  return GetVariable(kVarAppCode) + ReplaceAll(FormatVersion(version), ".", "") + ".zip";
}

std::string TVxValidatorMaster::GetPackVersion(const std::string& fileName) const {
  try {
    const std::string u = UpperAscii(Trim(fileName));
    int64_t digits = 0;
    if (u.size() != 10 || u.substr(6) != ".ZIP" ||
        u.substr(0, 2) != UpperAscii(GetVariable(kVarAppCode)) ||
        !TryParseInt(u.substr(2, 4), digits))
      return std::string();
    return u.substr(2, 2) + "." + u.substr(4, 2);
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
