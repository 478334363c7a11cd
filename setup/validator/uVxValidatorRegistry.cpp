// Registry helpers: the root named inside a key path, and an installed
// program's folder read from a registry value.
#include "common/VxError.h"
#include "common/VxText.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

RegRoot TVxValidatorMaster::ExtractRegistryRoot(std::string& keyPath) {
  static const struct {
    const char* tag;
    RegRoot root;
  } kRoots[] = {{"HKLM", RegRoot::HKLM},
                {"HKCR", RegRoot::HKCR},
                {"HKCU", RegRoot::HKCU},
                {"HKCC", RegRoot::HKCC},
                {"HKUS", RegRoot::HKUS}};
  const std::string u = UpperAscii(Trim(keyPath));
  for (const auto& r : kRoots) {
    if (u.find(r.tag) == std::string::npos) continue;
    keyPath = ReplaceAllNoCase(keyPath, r.tag, "");
    return r.root;
  }
  return RegRoot::HKLM;
}

std::string TVxValidatorMaster::GetApCodeDir(const std::string& keyPath,
                                             const std::string& valueName, bool parent) {
  return Named("GetApCodeDir", [&] {
    std::string key = Trim(keyPath);
    const RegRoot root = ExtractRegistryRoot(key);
    key = Trim(key);
    while (!key.empty() && key.front() == '\\')
      key.erase(0, 1);  // "HKCU\Software" leaves "\Software"
    std::string value;
    if (!Platform().RegReadString(root, key, valueName, value) || value.empty())
      return std::string(kAppNotFound);
    // The value was written on Windows: a path with "\\" and perhaps a drive.
    std::string folder = PonerBarra(ExtractFilePath(NormalizePath(value)));
    if (parent) folder = PonerBarra(ExtractFilePath(QuitarBarra(folder)));
    return folder;
  });
}

}  // namespace vx
