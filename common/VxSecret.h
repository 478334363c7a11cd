// Secrets held in memory (passwords read from the settings) are overwritten
// before their memory is given back.
#pragma once
#include <string>

namespace vx {

// Overwrites every character of secret, then empties it.
inline void WipeSecret(std::string& secret) {
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = '\0';
  secret.clear();
}

}  // namespace vx
