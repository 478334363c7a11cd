// Reading script lines: the command word with its server-only marker, the
// argument text, and the option tokens written as "<NAME>".
#include <algorithm>
#include <cstring>

#include "common/VxText.h"
#include "engine/uVxScript.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

namespace {

constexpr const char* kServerOnlyMarker = "(SERVERONLY)";

int CommandCode(const std::string& word) {
  static const struct {
    const char* word;
    int code;
  } kWords[] = {
      {"COPY", scCopy},       {"DELETE", scDelete},
      {"EXECUTE", scExecute}, {"EXECUTEUNDO", scExecuteUndo},
      {"MODVER", scModVer},   {"REGISTRAR", scRegistrar},
      {"VDF5KEY", scVdf5Key}, {"VDF5ICONS", scVdf5Icons},
  };
  for (const auto& w : kWords)
    if (word == w.word) return w.code;
  return scUnknown;
}

}  // namespace

ParsedLine ParseScriptLine(const std::string& line, bool updatesServerSide) {
  ParsedLine parsed;
  const size_t eq = line.find('=');
  const std::string head = TrimLeft(line);
  if (eq == std::string::npos || (!head.empty() && head.front() == ';')) return parsed;

  std::string word;
  for (char c : line.substr(0, eq))
    if (static_cast<unsigned char>(c) > ' ') word += c;
  word = UpperAscii(word);
  parsed.args = Trim(line.substr(eq + 1));
  if (word.find(kServerOnlyMarker) != std::string::npos) {
    parsed.serverOnly = true;
    word = ReplaceAll(word, kServerOnlyMarker, "");
  }
  parsed.code = CommandCode(word);
  if (parsed.code != scUnknown && parsed.serverOnly && !updatesServerSide) parsed.code = scIgnored;
  return parsed;
}

bool ExtractOption(TVxValidatorMaster& validator, const std::string& name,
                   std::vector<std::string>& tokens) {
  bool present = false;
  const bool defined = validator.HasVariable(name);
  for (auto it = tokens.begin(); it != tokens.end();) {
    // The option is a variable with an empty value; without it in the table
    // its reference is simply taken out.
    bool replaced = false;
    if (!defined) {
      replaced = TVxValidatorMaster::ReplaceText(*it, "<" + name + ">", "");
    } else {
      replaced = validator.ReplaceOneVariable(name, *it);
    }
    present = present || replaced;
    if (replaced && Trim(*it).empty())
      it = tokens.erase(it);
    else
      ++it;
  }
  return present;
}

bool TVxScriptRunner::IsServerByPathAndApCod(TVxValidatorMaster& validator,
                                             const std::string& code) {
  const std::string server = Trim(validator.GetVariable(code + "ServerDir", true));
  const std::string client = Trim(validator.GetVariable(code + "ClientDir", true));
  // A program without both folders has no server side on this machine.
  if (server.empty() || client.empty()) return false;
  if (server.find(kAppNotFound) != std::string::npos ||
      client.find(kAppNotFound) != std::string::npos)
    return false;
  return TVxValidatorMaster::DirectoriosIguales(server, client);
}

}  // namespace vx
