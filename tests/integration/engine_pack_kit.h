// Test kit of the engine tests that apply real packs: an installed program
// (server and client side) driven by the engine with the company's pack password.
#pragma once
#include <string>

#include "unit/engine_fixture.h"

namespace vxtest {

// The program at serverVer/clientVer: its program file, version file and lock
// on the server side, its settings on the client side and the engine's folder
// variables pointing at them. The engine's own query of the update site runs
// (no stand-in answers it).
struct InstalledRun : EngineRun {
  std::string server = root + "server/";
  std::string client = root + "client/";

  InstalledRun(const std::string& serverVer, const std::string& clientVer,
               const std::string& password)
      : EngineRun(serverVer, clientVer) {
    engine.onQueryNew = nullptr;
    vx::TVxValidatorMaster& v = *engine.ValidatorMaster();
    v.SetVariable("ServerDir", server);
    v.SetVariable("ClientDir", client);
    v.SetVariable("verfile", server + "version.txt");
    v.SetVariable("semfile", server + "prog.lock");
    v.SetVariable("updateundopath", client + "UpdateUndo/");
    WriteFile(server + "prog", "programa 05.10");
    WriteFile(server + "version.txt", "05.10\r\n");
    WriteFile(server + "prog.lock", "");
    WriteFile(client + "puesto.cfg", "puesto 05.10");
    engine.SetSettings({.PackPassword = password});
  }

  // How many times the user was asked where to find the packs.
  int Questions() const {
    int n = 0;
    for (const auto& call : form.calls) n += call == "mode:2";
    return n;
  }
};

}  // namespace vxtest
