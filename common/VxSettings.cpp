// Reader of the settings file, shared by every part that needs a secret or a site setting.
#include "common/VxSettings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/VxIniFile.h"

namespace vx {

std::string ReadSettingsValue(const std::string& settingsPath, std::string_view key,
                              const char* envVar) {
  if (envVar) {
    const char* env = std::getenv(envVar);
    if (env && *env) return env;
  }
  std::error_code ec;
  if (settingsPath.empty() || !std::filesystem::exists(settingsPath, ec)) return std::string();
  return TVxIniFile::FromFile(settingsPath).ReadString(kSettingsSection, key, "");
}

}  // namespace vx
