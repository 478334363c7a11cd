// Special folders, long paths, machine and user names and the clock.
//
// Every folder can be redirected by its VX_* variable. Defaults:
//   Windows folder      /usr/local/share/brevant/windows/   (VX_WINDOWS_DIR)
//   system folder       <Windows folder>system32/           (VX_SYSTEM_DIR)
//   common app data     /var/lib/                           (VX_COMMON_APPDATA)
//   local app data      $XDG_DATA_HOME or ~/.local/share/    (VX_LOCAL_APPDATA)
//   temporary folder    $TMPDIR or /tmp/                     (VX_TEMP_DIR)
//   programs menu       <local data>/applications/           (VX_PROGRAMS_DIR)
//   desktop             XDG desktop folder or ~/Desktop/     (VX_DESKTOP_DIR)
//   autostart           $XDG_CONFIG_HOME or ~/.config, + autostart/ (VX_AUTOSTART_DIR)
//   home                $HOME                                (VX_HOME_DIR)
// With VX_HOME_DIR set, XDG variables are ignored and everything derives from
// that home, so a sandboxed run never reaches the real one.
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/VxPosixEnv.h"
#include "platform/VxPosixPlatform.h"

namespace vx {

namespace {

std::string Override(const char* var, const std::string& fallback) {
  std::string v = EnvValue(var);
  return WithSlash(v.empty() ? fallback : v);
}

std::string DataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share/"); }
std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config/"); }

// A folder of the user's XDG user-dirs file ($XDG_DESKTOP_DIR and so on),
// else home + fallback.
std::string UserDir(const char* var, const char* fallback) {
  std::string home = HomeFolder();
  std::ifstream file(ConfigHome() + "user-dirs.dirs");
  std::string prefix = std::string(var) + "=\"";
  for (std::string line; std::getline(file, line);) {
    if (line.size() <= prefix.size() || line.compare(0, prefix.size(), prefix) != 0 ||
        line.back() != '"')
      continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.compare(0, 6, "$HOME/") == 0) value = home + value.substr(6);
    if (!value.empty() && value[0] == '/' && value != home && value != "$HOME")
      return WithSlash(value);
  }
  return WithSlash(home + fallback);
}

}  // namespace

std::string VxPosixPlatform::WindowsFolder() {
  return Override("VX_WINDOWS_DIR", "/usr/local/share/brevant/windows/");
}

std::string VxPosixPlatform::SystemFolder() {
  return Override("VX_SYSTEM_DIR", WindowsFolder() + "system32/");
}

std::string VxPosixPlatform::CommonAppDataFolder() {
  return Override("VX_COMMON_APPDATA", "/var/lib/");
}

std::string VxPosixPlatform::LocalAppDataFolder() {
  return Override("VX_LOCAL_APPDATA", DataHome());
}

std::string VxPosixPlatform::TempFolder() {
  std::string tmp = EnvValue("TMPDIR");
  return Override("VX_TEMP_DIR", tmp.empty() ? std::string("/tmp/") : tmp);
}

std::string VxPosixPlatform::ProgramsFolder() {
  return Override("VX_PROGRAMS_DIR", DataHome() + "applications/");
}

std::string VxPosixPlatform::DesktopFolder() {
  return Override("VX_DESKTOP_DIR", UserDir("XDG_DESKTOP_DIR", "Desktop"));
}

std::string VxPosixPlatform::AutostartFolder() {
  return Override("VX_AUTOSTART_DIR", ConfigHome() + "autostart/");
}

std::string VxPosixPlatform::ShellFolder(int csidl) {
  switch (csidl) {
    case 0:   // desktop
    case 16:  // desktop folder
    case 25:  // common desktop
      return DesktopFolder();
    case 2:   // programs
    case 11:  // start menu
    case 22:  // common start menu
    case 23:  // common programs
      return ProgramsFolder();
    case 5:   // documents
    case 12:  // documents (old number)
      return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case 7:   // startup
    case 24:  // common startup
      return AutostartFolder();
    case 13:
      return UserDir("XDG_MUSIC_DIR", "Music");
    case 14:
      return UserDir("XDG_VIDEOS_DIR", "Videos");
    case 20:  // fonts
      return DataHome() + "fonts/";
    case 21:  // templates
      return UserDir("XDG_TEMPLATES_DIR", "Templates");
    case 26:  // application data (roaming)
      return ConfigHome();
    case 28:  // local application data
      return LocalAppDataFolder();
    case 32:  // internet cache
      return XdgFolder("XDG_CACHE_HOME", ".cache/");
    case 35:  // common application data
      return CommonAppDataFolder();
    case 36:
      return WindowsFolder();
    case 37:
      return SystemFolder();
    case 39:
      return UserDir("XDG_PICTURES_DIR", "Pictures");
    case 40:  // the user's profile
      return HomeFolder();
    default:  // printers, control panel, network, recent, ...: nothing on this system
      return "";
  }
}

std::string VxPosixPlatform::LongPath(const std::string& path) {
  if (path.empty()) return path;
  bool trailingSlash = path.back() == '/';
  std::string head = path[0] == '/' ? path : "./" + path;
  std::vector<std::string> rest;  // parts that do not exist, last one first
  for (;;) {
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    char resolved[PATH_MAX];
    if (::realpath(head.c_str(), resolved)) {
      head = resolved;
      break;
    }
    size_t slash = head.rfind('/');
    if (slash == std::string::npos || head.size() <= 1) return path;  // nothing exists
    rest.push_back(head.substr(slash + 1));
    head = slash == 0 ? std::string("/") : head.substr(0, slash);
  }
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) head = WithSlash(head) + *it;
  return trailingSlash ? WithSlash(head) : head;
}

std::string VxPosixPlatform::MachineName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string VxPosixPlatform::LoginName() {
  if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  return EnvValue("USER");
}

std::string VxPosixPlatform::ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

uint64_t VxPosixPlatform::TickCount() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void VxPosixPlatform::Sleep(int milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  timespec ts{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace vx
