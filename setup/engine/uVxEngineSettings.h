// What start-up hands to the engine of a run: the settings it read from the
// settings file and the configuration. The engine reads them only from here.
#pragma once
#include <string>
#include <vector>

namespace vx {

struct TVxEngineSettings {
  // Password of the update pack archives; never written to a log or a message.
  std::string PackPassword;
  // Queries of the update site over HTTPS (the configuration's "UseSSL").
  bool UseSSL = true;
  // The simple working modes: the programs of the configuration ("Code XX"
  // sections) in order, the preset update code ("installapp"; the single
  // program's own code in the single-program mode), and which mode it is.
  std::vector<std::string> AppCodes{};
  std::string InstallApp{};
  bool SingleProgram = false;
};

}  // namespace vx
