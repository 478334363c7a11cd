// Environment look-ups of the POSIX platform: overrides, home and XDG folders.
#include "platform/VxPosixEnv.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vx {

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and one set to "" both give "", so callers cannot tell them apart.
  return v ? std::string(v) : std::string();
}

std::string WithSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

std::string HomeFolder() {
  std::string home = EnvValue("VX_HOME_DIR");
  if (home.empty()) home = EnvValue("HOME");
  if (home.empty())
    if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) home = pw->pw_dir;
  // When every source is empty, the root "/" is used, so the result is never empty.
  return WithSlash(home.empty() ? std::string("/") : home);
}

std::string XdgFolder(const char* xdgVar, const char* homeRelative) {
  std::string v = EnvValue(xdgVar);
  // A relative value is ignored, just as any value is when VX_HOME_DIR is set; both cases fall
  // back to HomeFolder() + homeRelative.
  if (!v.empty() && v[0] == '/' && EnvValue("VX_HOME_DIR").empty()) return WithSlash(v);
  return WithSlash(HomeFolder() + homeRelative);
}

}  // namespace vx
