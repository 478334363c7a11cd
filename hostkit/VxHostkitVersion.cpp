// The version of the host library, read from its own file.
#include "hostkit/VxHostkitVersion.h"

#include <dlfcn.h>

#include "common/VxVersions.h"
#include "platform/VxPlatform.h"

namespace vx {

std::string HostkitVersion() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&HostkitVersion), &info) || !info.dli_fname) return "";
  // The file version "a.b.c.d": the application version is "a.b".
  const std::string file = Platform().FileVersion(info.dli_fname);
  const size_t second = file.find('.', file.find('.') + 1);
  const std::string version = file.substr(0, second);
  return VersionValida(version) ? FormatVersion(version) : "";
}

}  // namespace vx
