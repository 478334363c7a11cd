// Paths and places of the POSIX platform: the path normaliser, special folders
// with their overrides and defaults, long paths, names, clock and folder dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

using vxtest::MakeTempDir;
using vxtest::WriteFile;

using Vars = std::map<std::string, std::optional<std::string>>;

// Sets or unsets environment variables for one scope.
class ScopedEnv {
 public:
  // Each variable's earlier value, or its absence, is saved before the new value is applied. A
  // nullopt value unsets the variable.
  explicit ScopedEnv(const Vars& vars) {
    for (auto& [name, value] : vars) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(name, value);
    }
  }
  // Saved values are restored on scope exit, and variables that were absent before are unset
  // again.
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) Set(name, value);
  }

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// Backslashes become slashes, and a single ASCII letter followed by a colon is dropped only at the
// very start. "D:" becomes empty, while "1:", "ab:" and "Ñ:" are kept.
TEST(NormalizePath, BackslashesAndDriveLetters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Program Files\\Brevant\\", "/Program Files/Brevant/"},
      {"c:/x", "/x"},
      {"D:", ""},
      {"Z:relative\\a", "relative/a"},
      {"\\\\server\\share\\f.zip", "//server/share/f.zip"},
      {"/already/fine/", "/already/fine/"},
      {"relative\\path", "relative/path"},
      {"", ""},
      {"1:\\x", "1:/x"},            // not a drive letter
      {"ab:\\x", "ab:/x"},          // nor is this
      {"/dir/C:\\x", "/dir/C:/x"},  // only at the start
      {"Ñ:\\x", "Ñ:/x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizePath(in), out) << in;
}

// Each override variable replaces the folder. A trailing slash is added when missing and not
// doubled when present.
TEST(SpecialFolders, OverridesWinAndEndWithSlash) {
  IVxPlatform& p = PosixPlatform();
  using Getter = std::string (IVxPlatform::*)();
  const std::vector<std::pair<const char*, Getter>> cases = {
      {"VX_WINDOWS_DIR", &IVxPlatform::WindowsFolder},
      {"VX_SYSTEM_DIR", &IVxPlatform::SystemFolder},
      {"VX_COMMON_APPDATA", &IVxPlatform::CommonAppDataFolder},
      {"VX_LOCAL_APPDATA", &IVxPlatform::LocalAppDataFolder},
      {"VX_TEMP_DIR", &IVxPlatform::TempFolder},
      {"VX_PROGRAMS_DIR", &IVxPlatform::ProgramsFolder},
      {"VX_DESKTOP_DIR", &IVxPlatform::DesktopFolder},
      {"VX_AUTOSTART_DIR", &IVxPlatform::AutostartFolder},
  };
  for (const auto& [var, getter] : cases) {
    ScopedEnv env(Vars{{var, "/over/" + std::string(var)}});
    EXPECT_EQ((p.*getter)(), "/over/" + std::string(var) + "/") << var;
    // The inner scope ends before the outer one, so the variable goes back to the outer override
    // and then to its original state.
    ScopedEnv slashed(Vars{{var, "/over/slashed/"}});
    EXPECT_EQ((p.*getter)(), "/over/slashed/") << var;
  }
}

// With every override removed, the defaults come from VX_HOME_DIR, which ends in a slash because
// paths are appended to it, and from TMPDIR for the temporary folder.
TEST(SpecialFolders, DefaultsFollowHomeAndXdg) {
  IVxPlatform& p = PosixPlatform();
  std::string home = MakeTempDir("home");
  ScopedEnv env(Vars{{"VX_HOME_DIR", home},
                     {"VX_WINDOWS_DIR", std::nullopt},
                     {"VX_SYSTEM_DIR", std::nullopt},
                     {"VX_COMMON_APPDATA", std::nullopt},
                     {"VX_LOCAL_APPDATA", std::nullopt},
                     {"VX_TEMP_DIR", std::nullopt},
                     {"VX_PROGRAMS_DIR", std::nullopt},
                     {"VX_DESKTOP_DIR", std::nullopt},
                     {"VX_AUTOSTART_DIR", std::nullopt},
                     {"TMPDIR", "/var/tmp"},
                     // A sandboxed home ignores the real XDG settings.
                     {"XDG_DATA_HOME", "/real/data"},
                     {"XDG_CONFIG_HOME", "/real/config"}});
  EXPECT_EQ(p.WindowsFolder(), "/usr/local/share/brevant/windows/");
  EXPECT_EQ(p.SystemFolder(), "/usr/local/share/brevant/windows/system32/");
  EXPECT_EQ(p.CommonAppDataFolder(), "/var/lib/");
  EXPECT_EQ(p.LocalAppDataFolder(), home + ".local/share/");
  EXPECT_EQ(p.TempFolder(), "/var/tmp/");
  EXPECT_EQ(p.ProgramsFolder(), home + ".local/share/applications/");
  EXPECT_EQ(p.DesktopFolder(), home + "Desktop/");
  EXPECT_EQ(p.AutostartFolder(), home + ".config/autostart/");
  {
    ScopedEnv w(Vars{{"VX_WINDOWS_DIR", "/win"}});
    // SystemFolder follows the WindowsFolder override by appending "system32/".
    EXPECT_EQ(p.SystemFolder(), "/win/system32/");
  }
  // This file is read on each call, since the desktop changes after it is written. "$HOME" expands
  // to the sandbox home, and an absolute path is used as given.
  WriteFile(home + ".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
            "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(p.DesktopFolder(), home + "Escritorio/");
  // Number 5 gives the documents entry from the file, 26 gives the home's .config folder, and 40
  // gives the home itself.
  EXPECT_EQ(p.ShellFolder(5), "/srv/docs/");
  EXPECT_EQ(p.ShellFolder(26), home + ".config/");
  EXPECT_EQ(p.ShellFolder(40), home);
}

TEST(SpecialFolders, ShellFolderNumbers) {
  IVxPlatform& p = PosixPlatform();
  // Some numbers map onto the named getters, and several share one folder. Unmapped numbers,
  // negative ones and numbers from 49 upward give an empty string.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, p.DesktopFolder()},
      {16, p.DesktopFolder()},
      {25, p.DesktopFolder()},
      {2, p.ProgramsFolder()},
      {23, p.ProgramsFolder()},
      {11, p.ProgramsFolder()},
      {7, p.AutostartFolder()},
      {24, p.AutostartFolder()},
      {28, p.LocalAppDataFolder()},
      {35, p.CommonAppDataFolder()},
      {36, p.WindowsFolder()},
      {37, p.SystemFolder()},
      {3, ""},
      {4, ""},
      {6, ""},
      {8, ""},
      {9, ""},
      {10, ""},
      {17, ""},
      {18, ""},
      {19, ""},
      {27, ""},
      {-1, ""},
      {49, ""},
      {50, ""},
      {99, ""},
  };
  for (const auto& [csidl, expected] : cases) EXPECT_EQ(p.ShellFolder(csidl), expected) << csidl;
  // These folders depend on the environment, so only their shape is checked: non-empty and ending
  // in a slash.
  for (int csidl : {5, 13, 14, 20, 21, 26, 32, 39, 40}) {
    std::string f = p.ShellFolder(csidl);
    ASSERT_FALSE(f.empty()) << csidl;
    EXPECT_EQ(f.back(), '/') << csidl;
  }
}

// Links in the part that exists are resolved, missing parts are appended unchanged, and "." and
// ".." are removed. "link/../real" goes to dir + "real" because the link is resolved first and its
// parent is dir.
TEST(LongPath, ResolvesLinksOfTheExistingPart) {
  IVxPlatform& p = PosixPlatform();
  std::string dir = p.LongPath(MakeTempDir("long"));  // the sandbox may sit behind a link
  WriteFile(dir + "real/file.txt", "x");
  ASSERT_EQ(symlink((dir + "real").c_str(), (dir + "link").c_str()), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir + "link/file.txt", dir + "real/file.txt"},
      {dir + "link/", dir + "real/"},
      {dir + "link/missing/more/", dir + "real/missing/more/"},
      {dir + "link/../real/./file.txt", dir + "real/file.txt"},
      {dir + "nothing", dir + "nothing"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(p.LongPath(in), out) << in;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A relative path is made absolute against the current folder.
  EXPECT_EQ(p.LongPath("no-such-thing/x"), p.LongPath(cwd) + "/no-such-thing/x");
}

TEST(Names, MachineLoginExecutableClock) {
  IVxPlatform& p = PosixPlatform();
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(p.MachineName(), host);
  EXPECT_FALSE(p.LoginName().empty());
  std::string exe = p.ExecutablePath();
  // The executable path must name this test binary.
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "unit_platform_folders");
  uint64_t t0 = p.TickCount();
  p.Sleep(30);
  uint64_t t1 = p.TickCount();
  // TickCount counts milliseconds, so a 30 ms sleep must advance it by at least 30.
  EXPECT_GE(t1 - t0, 30u);
}

TEST(FolderDialog, CallsTheInstalledDialog) {
  IVxPlatform& p = PosixPlatform();
  bool confirmed = true;
  // With no dialog installed, the result is nullopt and confirmed is set to false.
  EXPECT_EQ(p.BrowseForFolder("/start/", "Title", confirmed), std::nullopt);
  EXPECT_FALSE(confirmed);
  std::string seen;
  // The installed callback receives the start folder and title unchanged, and its answer and ok
  // flag are returned as they are. Passing nullptr removes it again.
  p.SetFolderDialog([&](const std::string& start, const std::string& title, bool& ok) {
    seen = start + "|" + title;
    ok = true;
    return std::optional<std::string>("/chosen/");
  });
  EXPECT_EQ(p.BrowseForFolder("/start/", "Elija carpeta", confirmed), "/chosen/");
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(seen, "/start/|Elija carpeta");
  p.SetFolderDialog(nullptr);
  EXPECT_EQ(p.BrowseForFolder("/start/", "T", confirmed), std::nullopt);
}

TEST(PlatformPointer, SetPlatformSwapsAndRestores) {
  IVxPlatform& posix = PosixPlatform();
  EXPECT_EQ(&Platform(), &posix);
  // Platform() gives the POSIX platform when none has been set. SetPlatform returns the previous
  // pointer, nullptr the first time here, and setting nullptr falls back to POSIX.
  IVxPlatform* previous = SetPlatform(&posix);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(SetPlatform(nullptr), &posix);
  EXPECT_EQ(&Platform(), &posix);
}

}  // namespace
}  // namespace vx
