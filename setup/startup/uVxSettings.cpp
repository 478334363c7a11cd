// Settings file beside the program, with environment overrides.
#include "startup/uVxSettings.h"

#include <cstdlib>

#include "common/VxError.h"
#include "common/VxIniFile.h"
#include "common/VxText.h"
#include "platform/VxPlatform.h"

namespace vx {

std::string ReadSetting(const std::string& folder, const std::string& key, const char* envVar) {
  if (envVar) {
    const char* env = std::getenv(envVar);
    if (env && *env) return env;
  }
  const std::string path = folder + kSettingsFileName;
  if (!Platform().Stat(path).exists) return std::string();
  return TVxIniFile::FromFile(path).ReadString(kSettingsSection, key, "");
}

std::string RequireSetting(const std::string& folder, const std::string& key, const char* envVar) {
  std::string value = ReadSetting(folder, key, envVar);
  if (value.empty())
    Raise("Falta el ajuste " + key + " en " + folder + kSettingsFileName +
          (envVar ? std::string(" (o en la variable de entorno ") + envVar + ")" : std::string()) +
          ".");
  return value;
}

std::string ReadPackPassword(const std::string& exePath) {
  return Named("ReadPackPassword",
               [&] { return RequireSetting(exePath, kPackPasswordKey, kPackPasswordEnv); });
}

}  // namespace vx
