// Test main: every test process runs inside its own sandbox folder, with every
// location the system may write to redirected there.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/VxSandbox.h"

namespace vxtest {
namespace {
std::string g_root;
}
const std::string& SandboxRoot() { return g_root; }
}  // namespace vxtest

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  signal(SIGPIPE, SIG_IGN);
  std::string base = fs::temp_directory_path().string() + "/vxtest-XXXXXX";
  if (!mkdtemp(base.data())) return 99;
  vxtest::g_root = base + "/";
  const char* dirs[][2] = {
      {"VX_REGISTRY_DIR", "registry"},       {"VX_SYSTEM_DIR", "windows/system32"},
      {"VX_WINDOWS_DIR", "windows"},         {"VX_COMMON_APPDATA", "common-appdata"},
      {"VX_LOCAL_APPDATA", "local-appdata"}, {"VX_TEMP_DIR", "tmp"},
      {"VX_PROGRAMS_DIR", "programs"},       {"VX_DESKTOP_DIR", "desktop"},
      {"VX_AUTOSTART_DIR", "autostart"},     {"VX_HOME_DIR", "home"}};
  for (auto& d : dirs) {
    std::string p = vxtest::g_root + d[1];
    fs::create_directories(p);
    setenv(d[0], p.c_str(), 1);
  }
  setenv("VX_REBOOT_COMMAND", "true", 1);
  // The programs this test process starts never meet another test's mutexes.
  setenv("VX_MUTEX_SCOPE", base.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (!getenv("VX_KEEP_SANDBOX")) {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  return rc;
}
