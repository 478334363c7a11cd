// Installed programs for the start-up, engine and setup-cli tests: the sample
// installation of the start-up tests (the updater beside a program at 05.10),
// and the program that the tests of real packs update (server and client side
// at 05.10) with the pack that moves it on.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "support/VxPacks.h"

namespace vxtest {

// A sample installed program at version 05.10 with the updater beside it.
struct Installation {
  std::string root;    // the updater's folder
  std::string server;  // ServerDir
  std::string client;  // ClientDir
  std::string exe;     // the program
  std::string lock;    // its lock file
  std::string verfile;

  explicit Installation(const std::string& hint = "inst");
  // The normal-mode [Info] keys; tests change or remove some.
  std::map<std::string, std::string> NormalKeys() const;
  void WriteIni(const std::map<std::string, std::string>& keys,
                const std::string& extra = "") const;
  std::vector<std::string> Params(const std::string& serverVer = "05.10",
                                  const std::string& clientVer = "05.10") const;
};

// The program the pack tests update, at 05.10: its program file, version file
// and lock on the server side, its settings on the client side.
void WriteInstalledProgram(const std::string& server, const std::string& client);

// The files of the pack that moves both sides of that program to version.
TPackFiles UpdatePackFiles(const std::string& version, const std::string& required);

}  // namespace vxtest
