// Program sections ("Code XX") of the simple working modes: one installed
// program each, turned into variables named after its code.
#include "common/VxError.h"
#include "common/VxIniFile.h"
#include "common/VxText.h"
#include "startup/uGlobals.h"
#include "startup/uVxConfig.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

// The program code of a section name, or "" when it names no program.
std::string SectionCode(const std::string& section) {
  // Only the prefix is matched without regard to case: "Code ab" gives "AB", "Codex" gives "X" and
  // "Main" gives "", which the caller skips.
  const std::string name = Trim(section);
  if (!StartsWithNoCase(name, "Code")) return std::string();
  return UpperAscii(Trim(name.substr(4)));
}

std::string InstalledFolder(const std::string& key, const std::string& value) {
  // The third argument is true only in the simple working mode. The kAppNotFound marker is
  // returned as it is, not normalized, so later checks can still find it inside a command line.
  const std::string folder = TVxValidatorMaster::GetApCodeDir(key, value, WorkingMode == wmSimple);
  return folder == kAppNotFound ? folder : NormalizePath(folder);
}

void ReadProgram(const TVxIniFile& ini, TVxValidatorMaster& v, const std::string& section,
                 const std::string& code, const std::string& exeNameKey) {
  // Every value read this way has its variables replaced, and required keys are passed on as
  // required to ReadINIStringValue.
  auto read = [&](const char* key, bool required) {
    return v.ReplaceVariables(
        TVxValidatorMaster::ReadINIStringValue(ini, section, required, "", key));
  };
  // Variables are named after the code plus the key: for code "AB" the program name goes to
  // "ABName".
  auto set = [&](const char* name, const std::string& value) { v.SetVariable(code + name, value); };

  set("Code", code);
  set("SEMID", "-1");
  set("Name", read("Name", true));
  const std::string key = read("Key", true);
  set("Key", key);
  const std::string valServer = read("ValServer", true);
  set("ValServer", valServer);
  const std::string serverDir = InstalledFolder(key, valServer);
  set("ServerDir", serverDir);
  const std::string valClient = read("ValClient", true);
  set("ValClient", valClient);
  set("ClientDir", InstalledFolder(key, valClient));
  const std::string versionFile = NormalizePath(Trim(read("VersionFile", true)));
  set("VersionFile", versionFile);
  // An empty version read from the file stays empty instead of being formatted.
  const std::string current = TVxValidatorMaster::ReadVersionFromFile(versionFile);
  set("CurrentVersion",
      current.empty() ? current : TVxValidatorMaster::FormatVersion(current, true));
  const std::string minVersion = TVxValidatorMaster::FormatVersion(read("MinVersion", true));
  const std::string maxVersion = TVxValidatorMaster::FormatVersion(read("MaxVersion", true));
  // Both limits are formatted first, so the comparison is between formatted versions; a minimum
  // above the maximum stops the whole configuration.
  if (TVxValidatorMaster::VersionMayor(minVersion, maxVersion))
    Raise("La versión mínima (" + minVersion + ") del programa " + code +
          " es mayor que la versión máxima (" + maxVersion + ").");
  set("MinVersion", minVersion);
  set("MaxVersion", maxVersion);
  set("InstallNotFound",
      TVxValidatorMaster::ReadINIStringValue(ini, section, false, "", "InstallNotFound"));
  const std::string semaforo = Trim(read("Semaforo", false));
  set("Semaforo", semaforo.empty() ? semaforo : NormalizePath(semaforo));
  set("Packname", read("Packname", false));
  set("ValidCodes", read("ValidCodes", false));
  // Every program section sets the same variable, so with several sections the last one read
  // decides the command; a blank exeNameKey leaves it untouched.
  if (!Trim(exeNameKey).empty())
    v.SetVariable(kVarCommandToRunOnExit,
                  "\"" + TVxValidatorMaster::PonerBarra(serverDir) + exeNameKey + "\"");
}

}  // namespace

void LeerSeccionesPrograma(const TVxIniFile& ini, TVxValidatorMaster& v,
                           const std::string& exeNameKey) {
  for (const std::string& section : ini.SectionNames()) {
    const std::string code = SectionCode(section);
    if (code.empty()) continue;
    // The code is appended before its section is read, so a section that raises still leaves its
    // code in AppCodes.
    AppCodes.push_back(code);
    ReadProgram(ini, v, section, code, exeNameKey);
  }
  if (AppCodes.empty()) Raise("No se ha definido ningún programa en el archivo de configuración.");
}

}  // namespace vx
