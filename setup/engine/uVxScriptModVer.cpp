// MODVER: rewrites the program's version file, keeping its old lines for the
// undo.
//
//   MODVER [version [second-line [version-file]]]
//   journal (written by the file master's WriteVersionFile):
//        MODVER  "old line 1" "old line 2" "file"   the old lines go back
#include <optional>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

struct TModVerLine {
  std::string version, secondLine;
  std::string file;  // "" for exefile's ".ver" file
};

TModVerLine ParseModVerLine(TVxValidatorMaster& v, const std::string& args) {
  const std::vector<std::string> tokens = SplitCommandLine(args);
  if (tokens.empty() || tokens.size() > 3) RaiseBadArguments(args);
  TModVerLine line;
  line.version = PrepareScriptToken(v, tokens[0], true, false);
  if (tokens.size() > 1) line.secondLine = PrepareScriptToken(v, tokens[1], true, false);
  if (tokens.size() > 2) line.file = PrepareScriptToken(v, tokens[2], true, true);
  if (line.version.empty()) RaiseBadArguments(args);
  return line;
}

// The journal's entry: the old lines as they were, an empty first line included.
TModVerLine ReadModVerEntry(const std::string& args) {
  const std::optional<TJournalModVer> entry = ReadJournalModVer(args);
  if (!entry) RaiseBadArguments(args);
  return TModVerLine{entry->line1, entry->line2, entry->file};
}

}  // namespace

std::string TVxScriptRunner::ModVerArguments(const std::string& args, const TVxVersionNode* node) {
  TVxValidatorMaster& v = ctx_.validator();
  std::string result = args;
  // The date goes between quotes: a date written with blanks stays one token.
  if (node && Trim(result).empty()) result = node->Version + " \"" + node->ReleaseDate + "\"";
  const std::string verfile = Trim(v.GetVariable(kVarVerFile, true));
  if (verfile.empty()) return result;
  // The configured version file is the third token: after the version alone an
  // empty second line is put in; three tokens already name their file.
  const size_t count = SplitCommandLine(result).size();
  const std::string file = "\"" + Trim(v.ReplaceVariables(verfile)) + "\"";
  if (count == 1) result += " \"\" " + file;
  if (count == 2) result += " " + file;
  return result;
}

TScriptResult TVxScriptRunner::RunModVerCommand(const std::string& args, bool undo) {
  return Named("RunModVerCommand", [&] {
    TVxValidatorMaster& v = ctx_.validator();
    const TModVerLine line = undo ? ReadModVerEntry(args) : ParseModVerLine(v, args);
    if (!undo) {
      ShowAction("Modificando información de versión...", akProcess);
      SetProgress(0);
      ShowStatus("Iniciando...");
    }
    SetMode(pmProgress);
    return RunStep([&] {
      std::string file = line.file;
      if (file.empty()) file = TVxFileMaster::ChangeExtension(v.GetVariable(kVarExeFile), "ver");
      // The journal of the undo names the file as it is on disk already.
      if (!undo) file = ResolvePathNoCase(file);
      const FileAttrs attrs = Platform().Stat(file);
      if (!undo && (!attrs.exists || attrs.isDirectory))
        Raise("No se encuentra el archivo de versión \"" + file + "\".");
      const std::optional<std::string> second =
          line.secondLine.empty() ? std::nullopt : std::optional<std::string>(line.secondLine);
      ctx_.fileMaster().WriteVersionFile(file, line.version, undo ? nullptr : ctx_.journal(),
                                         second);
      return true;
    });
  });
}

}  // namespace vx
