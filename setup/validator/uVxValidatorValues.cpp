// Checks of single values: start-up parameters, booleans, connection kinds,
// program codes, and reading a configuration value that may be mandatory.
#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxApplication.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

std::string TVxValidatorMaster::ObtenerParametro(int n) const {
  return Named("ObtenerParametro", [&] {
    // Without an application object only the program's own path is known.
    std::vector<std::string> own;
    if (!app_) own.push_back(Platform().ExecutablePath());
    const std::vector<std::string>& params = app_ ? app_->Params() : own;
    if (n < 0 || static_cast<size_t>(n) >= params.size())
      Raise("El número de parámetro (" + std::to_string(n) + ") no existe.");
    return Trim(params[n]);
  });
}

bool TVxValidatorMaster::BooleanString(const std::string& text) {
  return Named("BooleanString", [&] {
    const std::string u = UpperAscii(Trim(text));
    if (u == "VERDADERO" || u == "TRUE" || u == "1" || u == "-1" || u == "S") return true;
    if (u == "FALSO" || u == "FALSE" || u == "0" || u == "N" || u.empty()) return false;
    Raise("Valor booleano no válido (" + text + ").");
  });
}

bool TVxValidatorMaster::ConexionValida(const std::string& text) {
  return text == "[INTERNET]" || text == "[LOCAL]" || text == "[ASKUSER]";
}

bool TVxValidatorMaster::ValidarAppCode(const std::string& text) {
  if (Trim(text).size() != 2) return false;
  for (char c : text)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

std::string TVxValidatorMaster::ReadINIStringValue(const TVxIniFile& ini,
                                                   const std::string& section, bool mandatory,
                                                   const std::string& def, const std::string& key) {
  return Named("ReadINIStringValue", [&] {
    const std::string what = "Valor \"[" + section + "]-" + key + "\"";
    if (mandatory && !ini.ValueExists(section, key)) Raise(what + " es obligatorio y no existe.");
    std::string value = ini.ReadString(section, key, def);
    if (mandatory && Trim(value).empty()) Raise(what + " es obligatorio y esta vacío.");
    return value;
  });
}

}  // namespace vx
