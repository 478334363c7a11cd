// Settings file beside the program, with environment overrides.
#include "startup/uVxSettings.h"

#include "common/VxError.h"

namespace vx {

std::string ReadSetting(const std::string& folder, const std::string& key, const char* envVar) {
  // The file name is appended directly to folder, so folder must end with a separator.
  return ReadSettingsValue(folder + kSettingsFileName, key, envVar);
}

std::string RequireSetting(const std::string& folder, const std::string& key, const char* envVar) {
  std::string value = ReadSetting(folder, key, envVar);
  // The message names the file path and, when given, the environment variable, but never a value.
  if (value.empty())
    Raise("Falta el ajuste " + key + " en " + folder + kSettingsFileName +
          (envVar ? std::string(" (o en la variable de entorno ") + envVar + ")" : std::string()) +
          ".");
  return value;
}

std::string ReadPackPassword(const std::string& exePath) {
  // A missing password raises through RequireSetting instead of returning an empty text.
  return Named("ReadPackPassword",
               [&] { return RequireSetting(exePath, kPackPasswordKey, kPackPasswordEnv); });
}

}  // namespace vx
