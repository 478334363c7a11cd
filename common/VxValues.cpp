// Single values: boolean words, connection kinds, program codes, switches,
// replacements without case and configuration values.
#include "common/VxValues.h"

#include "common/VxError.h"
#include "common/VxText.h"

namespace vx {

bool BooleanString(const std::string& text) {
  return Named("BooleanString", [&] {
    // Leading and trailing blanks and case are ignored, so " true " and "s" both give true.
    const std::string u = UpperAscii(Trim(text));
    if (u == "VERDADERO" || u == "TRUE" || u == "1" || u == "-1" || u == "S") return true;
    if (u == "FALSO" || u == "FALSE" || u == "0" || u == "N" || u.empty()) return false;
    // The message quotes the text as given, before trimming.
    Raise("Valor booleano no válido (" + text + ").");
  });
}

bool ConexionValida(const std::string& text) {
  // Exact spelling and case; surrounding blanks are not trimmed.
  return text == "[INTERNET]" || text == "[LOCAL]" || text == "[ASKUSER]";
}

bool ValidarAppCode(const std::string& text) {
  // Length is checked on the trimmed text but lower case on the whole text, so " AB " passes and
  // digits such as "12" pass too.
  if (Trim(text).size() != 2) return false;
  for (char c : text)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

bool ReplaceText(std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return false;
  std::string result = ReplaceAllNoCase(text, find, replacement);
  // A change is detected by comparing texts, so a match that is replaced by the same letters in
  // another case still counts as a change.
  if (result == text) return false;
  text = std::move(result);
  return true;
}

bool ExtractSwitch(std::string& text, const std::string& letter, bool& state) {
  if (letter.empty() || text.empty()) return false;
  std::string work = text;
  auto remove = [&work](const std::string& form) {
    std::string rest = ReplaceAllNoCase(work, form, "");
    // The replacement is empty and the form is not, so any removal shortens the text.
    const bool removed = rest.size() != work.size();
    work = std::move(rest);
    return removed;
  };
  // The last form that was present decides the state.
  if (remove("/" + letter + "-")) state = false;
  if (remove("/" + letter + "+")) state = true;
  if (remove("/" + letter)) state = true;
  // When no form was found, text stays unchanged and state keeps its previous value.
  if (work.size() >= text.size()) return false;
  text = std::move(work);
  return true;
}

std::string ReadINIStringValue(const TVxIniFile& ini, const std::string& section, bool mandatory,
                               const std::string& def, const std::string& key) {
  return Named("ReadINIStringValue", [&] {
    const std::string what = "Valor \"[" + section + "]-" + key + "\"";
    // Existence is tested separately because a missing key would otherwise yield def silently.
    if (mandatory && !ini.ValueExists(section, key)) Raise(what + " es obligatorio y no existe.");
    std::string value = ini.ReadString(section, key, def);
    // A value holding only blanks counts as empty; a value that passes is returned untrimmed.
    if (mandatory && Trim(value).empty()) Raise(what + " es obligatorio y esta vacío.");
    return value;
  });
}

}  // namespace vx
