// Settings of the Internet transfers.
#include "transfer/uVxTransferSettings.h"

#include "common/VxError.h"
#include "common/VxSettings.h"
#include "common/VxText.h"

namespace vx {

std::string ReadTransferSetting(const std::string& folder, const char* key, const char* envVar) {
  return Trim(ReadSettingsValue(folder + kSettingsFileName, key, envVar));
}

void SplitHostPort(const std::string& text, std::string& host, int& port) {
  const std::string t = Trim(text);
  host = t;
  port = 0;
  // Only a colon written right after ']' starts the port of a bracketed host; otherwise a single
  // colon splits, so a bare IPv6 address with several colons stays whole as the host with port 0.
  size_t colon = std::string::npos;
  if (!t.empty() && t.front() == '[') {
    const size_t close = t.find(']');
    if (close != std::string::npos && close + 1 < t.size() && t[close + 1] == ':')
      colon = close + 1;
  } else if (t.find(':') == t.rfind(':')) {
    colon = t.find(':');
  }
  // With no port, host keeps the whole trimmed text, brackets included, and port stays 0; "h:8080"
  // gives host "h" and port 8080.
  if (colon == std::string::npos) return;
  host = t.substr(0, colon);
  int64_t p = 0;
  if (!TryParseInt(t.substr(colon + 1), p) || p < 1 || p > 65535)
    Raise("El puerto del servidor " + t + " no es válido.");
  port = static_cast<int>(p);
}

}  // namespace vx
