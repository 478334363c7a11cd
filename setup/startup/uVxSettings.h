// Secrets and settings of the update program: read from the settings file
// beside the program (common/VxSettings.h) and overridable by environment
// variables. Nothing here is ever logged or shown; messages name the setting,
// never its value.
#pragma once
#include <string>

#include "common/VxSettings.h"

namespace vx {

inline constexpr const char* kPackPasswordKey = "PackPassword";
inline constexpr const char* kPackPasswordEnv = "VX_PACK_PASSWORD";

// The environment variable when set and not empty, else the key of
// folder + kSettingsFileName; empty when neither gives a value.
std::string ReadSetting(const std::string& folder, const std::string& key, const char* envVar);
// As ReadSetting; a missing or empty setting raises.
std::string RequireSetting(const std::string& folder, const std::string& key, const char* envVar);
// The pack archive password of the program in folder exePath.
std::string ReadPackPassword(const std::string& exePath);

}  // namespace vx
