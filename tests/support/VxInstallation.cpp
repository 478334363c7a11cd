/*
 * Builds sandboxed installed programs: the sample installation writes its program, lock, version
 * file and company settings, then its setup.ini and command line on request. The pack tests'
 * program and the pack that replaces its files are written by the free functions.
 */
#include "support/VxInstallation.h"

#include "support/VxSandbox.h"

namespace vxtest {

Installation::Installation(const std::string& hint) {
  root = MakeTempDir(hint);
  server = root + "server/";
  client = root + "client/";
  exe = server + "prog";
  lock = server + "prog.lock";
  verfile = server + "version.txt";
  WriteFile(exe, "#!/bin/sh\n");
  WriteFile(lock, "");
  WriteFile(verfile, "05.10\n");
  WriteFile(client + ".keep", "");
  // The company settings sit in the updater's folder with a fixed pack password.
  WriteFile(root + "brevant-settings.ini", "[Settings]\nPackPassword=Test-Pack-Pass-0001\n");
}

std::map<std::string, std::string> Installation::NormalKeys() const {
  // Being a std::map, these keys come out alphabetically in WriteIni, not in the order written
  // here.
  return {{"vdfkey", "@EMPTY@"},          {"exefile", exe},     {"appcode", "NM"},
          {"appnom", "Nóminas"},          {"verfile", verfile}, {"appemp", "Brevant"},
          {"updatepath", root + "packs"}, {"semfile", lock},    {"updateundopath", root + "undo"}};
}

void Installation::WriteIni(const std::map<std::string, std::string>& keys,
                            const std::string& extra) const {
  std::string text = "[Info]\n";
  for (const auto& [k, v] : keys) text += k + "=" + v + "\n";
  // extra follows the [Info] lines, so it may add keys or open further sections.
  WriteFile(root + "setup.ini", text + extra);
}

std::vector<std::string> Installation::Params(const std::string& serverVer,
                                              const std::string& clientVer) const {
  // Order: updater path, server version, client folder, a fixed code, server folder, client
  // version.
  return {root + "setup", serverVer, client, "AB-12-34", server, clientVer};
}

void WriteInstalledProgram(const std::string& server, const std::string& client) {
  WriteFile(server + "prog", "programa 05.10");
  WriteFile(server + "version.txt", "05.10\r\n");
  WriteFile(server + "prog.lock", "");
  WriteFile(client + "puesto.cfg", "puesto 05.10");
}

TPackFiles UpdatePackFiles(const std::string& version, const std::string& required) {
  // Server/prog and Client/puesto.cfg mirror WriteInstalledProgram's files, so after the script's
  // two recursive copies they read "programa <version>" and "puesto <version>".
  return {{"Info.ini",
           InfoIni(version, required,
                   {"Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
                    "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>", "ModVer="})},
          {"Server/prog", "programa " + version},
          {"Client/puesto.cfg", "puesto " + version}};
}

}  // namespace vxtest
