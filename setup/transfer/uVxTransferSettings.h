// Settings of the Internet transfers, read from the settings file beside the
// program (common/VxSettings.h) with environment overrides: the update site's
// host and the proxy.
#pragma once
#include <string>

namespace vx {

inline constexpr const char* kUpdateHostKey = "UpdateHost";  // host[:port] of the update site
inline constexpr const char* kUpdateHostEnv = "VX_UPDATE_HOST";
inline constexpr const char* kProxyKey = "Proxy";  // proxy URL; none when empty
inline constexpr const char* kProxyEnv = "VX_PROXY";

// The environment variable when set and not empty, else the key of section
// [Settings] of folder + kSettingsFileName; trimmed either way; empty when
// neither gives a value.
std::string ReadTransferSetting(const std::string& folder, const char* key, const char* envVar);

// Splits "host[:port]" ("[v6]:port" for IPv6). Raises EVxError with a clear
// message when the text is no host name or the port is no number in 1..65535.
void SplitHostPort(const std::string& text, std::string& host, int& port);

}  // namespace vx
