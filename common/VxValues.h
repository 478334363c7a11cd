// Single values as the company's files and command lines write them: boolean
// words, connection kinds, program codes, switches inside a text, a
// replacement without case, and configuration values that may be mandatory.
#pragma once
#include <string>

#include "common/VxIniFile.h"

namespace vx {

// The boolean words: true for "VERDADERO", "TRUE", "1", "-1", "S"; false for
// "FALSO", "FALSE", "0", "N" and empty (trimmed, without case). Raises
// "Valor booleano no válido (text)." for any other word.
bool BooleanString(const std::string& text);

// ConexionValida: is text one of the connection kinds "[INTERNET]",
// "[LOCAL]", "[ASKUSER]" (exact spelling)?
bool ConexionValida(const std::string& text);

// ValidarAppCode: is text a program code (two characters after trimming, no
// lower-case letter)?
bool ValidarAppCode(const std::string& text);

// Replaces every occurrence of find, without case; false when nothing changed.
bool ReplaceText(std::string& text, const std::string& find, const std::string& replacement);

// Removes the switches "/X", "/X+" and "/X-" of letter X from text (without
// case). state becomes true when "/X" or "/X+" was there, else false when
// "/X-" was; false is returned, and nothing changes, when none was there.
bool ExtractSwitch(std::string& text, const std::string& letter, bool& state);

// The value of key in section, or def. A mandatory value must exist and not be
// blank; otherwise "Valor \"[section]-key\" es obligatorio ..." is raised.
std::string ReadINIStringValue(const TVxIniFile& ini, const std::string& section, bool mandatory,
                               const std::string& def, const std::string& key);

}  // namespace vx
