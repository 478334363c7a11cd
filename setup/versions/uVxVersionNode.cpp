// A version node and the reading of a pack's information file ("Info.ini"):
// section "Info" describes the pack, section "Script" holds its commands.
#include "common/VxError.h"
#include "common/VxIniFile.h"
#include "common/VxText.h"
#include "common/VxValues.h"
#include "common/VxVersions.h"
#include "platform/VxFileHelpers.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

// No real pack information file comes near these: a larger one (or line) is
// refused before it is read whole.

std::string InvalidValue(const std::string& key, const std::string& value) {
  return "Valor " + key + " = \"" + value + "\" no es válido.";
}

}  // namespace

TVxVersionNode::TVxVersionNode(const std::string& iniPath, TVxValidatorMaster* validator) {
  if (!Trim(iniPath).empty()) LoadVersionInfoFromIniFile(iniPath, validator);
}

bool TVxVersionNode::HasFtpInfo() const { return !Trim(FtpHost).empty(); }

bool TVxVersionNode::LoadVersionInfoFromIniFile(const std::string& path,
                                                TVxValidatorMaster* validator) {
  return Named("LoadVersionInfoFromIniFile", [&] {
    if (validator == nullptr) Raise("ValidatorMaster no disponible.");
    if (GetFileSize(path, nullptr, false) == -2)
      Raise("El archivo indicado " + path + " no existe.");
    TVxIniFile ini = TVxIniFile::FromFile(path, kInfoIniLimits);
    if (!ini.SectionExists("Info")) Raise("Sección Info esta vacía.");
    auto read = [&](const char* key, bool mandatory, const std::string& def) {
      return ReadINIStringValue(ini, "Info", mandatory, def, key);
    };

    UpdateVersionRequired = read("UpdateVersionRequired", false, "");
    Loaded = false;

    const std::string version = read("Version", true, "");
    if (!VersionValida(version)) Raise(InvalidValue("Version", version));
    Version = FormatVersion(version);

    // A pack must require a lower version than its own: the walks along required
    // versions would otherwise come back to where they started.
    const std::string required = read("RequiresVersion", false, "");
    if (Trim(required).empty()) {
      RequiresVersion.clear();
    } else {
      if (!VersionValida(required)) Raise(InvalidValue("RequiresVersion", required));
      if (!VersionMenor(required, Version))
        Raise("Valor RequiresVersion = \"" + required +
              "\" no es válido, debe ser menor que la versión " + Version + ".");
      RequiresVersion = FormatVersion(required);
    }

    const std::string date = read("ReleaseDate", true, "");
    if (!ReleaseDateValida(date)) Raise(InvalidValue("ReleaseDate", date));
    ReleaseDate = date;

    AutoUpdateCommand = read("AutoUpdateCommand", false, "");
    if (!Trim(AutoUpdateCommand).empty() && Trim(UpdateVersionRequired).empty())
      Raise("El comando de actualización no tiene información sobre su número de versión.");

    NewUpdateDLL = BooleanString(read("NewUpdateDLL", false, "False"));

    if (ini.SectionExists("Script")) {
      Script = ini.TakeSectionLines("Script");
    } else if (Trim(AutoUpdateCommand).empty()) {
      Raise("Sección Script esta vacía. La actualización no tiene acciones de Script.");
    } else {
      Script.clear();
    }
    Loaded = true;
    return true;
  });
}

}  // namespace vx
