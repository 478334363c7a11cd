// What start-up hands to the engine of a run: the settings it read from the
// settings file and the configuration. The engine reads them only from here.
#pragma once
#include <string>

namespace vx {

struct TVxEngineSettings {
  // Password of the update pack archives; never written to a log or a message.
  std::string PackPassword;
  // Queries of the update site over HTTPS (the configuration's "UseSSL").
  bool UseSSL = true;
};

}  // namespace vx
