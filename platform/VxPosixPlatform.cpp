// The process-wide platform pointer, the path normaliser and the folder
// dialog hook of the POSIX platform.
//
// Environment variables that redirect the POSIX platform (tests set them all):
//   VX_REGISTRY_DIR    folder of the registry files (VxRegistryStore.h)
//   VX_WINDOWS_DIR, VX_SYSTEM_DIR, VX_COMMON_APPDATA, VX_LOCAL_APPDATA,
//   VX_TEMP_DIR, VX_PROGRAMS_DIR, VX_DESKTOP_DIR, VX_AUTOSTART_DIR,
//   VX_HOME_DIR        special folders and home (VxPosixFolders.cpp)
//   VX_REBOOT_COMMAND  the session restart, split on blanks (VxPosixProcess.cpp)
#include "platform/VxPosixPlatform.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<IVxPlatform*> g_platform{nullptr};
}

IVxPlatform& PosixPlatform() {
  static VxPosixPlatform platform;
  return platform;
}

IVxPlatform& Platform() {
  IVxPlatform* p = g_platform.load();
  return p ? *p : PosixPlatform();
}

IVxPlatform* SetPlatform(IVxPlatform* p) { return g_platform.exchange(p); }

std::string NormalizePath(const std::string& path) {
  std::string out = path;
  if (out.size() >= 2 && out[1] == ':' &&
      ((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z')))
    out.erase(0, 2);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

void VxPosixPlatform::SetFolderDialog(FolderDialog dialog) {
  std::lock_guard<std::mutex> lock(dialogMutex_);
  dialog_ = std::move(dialog);
}

std::optional<std::string> VxPosixPlatform::BrowseForFolder(const std::string& start,
                                                            const std::string& title,
                                                            bool& confirmed) {
  FolderDialog dialog;
  {
    std::lock_guard<std::mutex> lock(dialogMutex_);
    dialog = dialog_;
  }
  confirmed = false;
  if (!dialog) return std::nullopt;
  return dialog(start, title, confirmed);
}

}  // namespace vx
