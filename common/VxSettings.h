// The settings file beside each of our binaries ("brevant-settings.ini"): secrets and site
// settings that never live in the source, each overridable by a VX_* environment variable.
//
//   [Settings]
//   PackPassword=...        ; pack archive password           (VX_PACK_PASSWORD)
//   UpdateHost=host[:port]  ; update site of the transfers    (VX_UPDATE_HOST)
//   Proxy=http://proxy:3128 ; proxy of the transfers, "" none (VX_PROXY)
//
// Keys and the section name are read without case; values are trimmed. Callers never log or show
// a value, only the name of the setting.
#pragma once
#include <string>
#include <string_view>

namespace vx {

inline constexpr const char* kSettingsFileName = "brevant-settings.ini";
inline constexpr const char* kSettingsSection = "Settings";

// The environment variable envVar when it is given, set and not empty (returned as it is), else
// the value of key in section [Settings] of the settings file settingsPath; empty when neither
// gives a value (a missing file gives none). Raises EVxError when the file exists but cannot be
// read.
std::string ReadSettingsValue(const std::string& settingsPath, std::string_view key,
                              const char* envVar);

}  // namespace vx
