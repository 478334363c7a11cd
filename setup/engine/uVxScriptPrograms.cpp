// The script commands that run programs, register components and write the
// program's version file. Their paths are looked up without case (forward,
// and the program of EXECUTEUNDO, which the journal keeps as the script wrote
// it).
#include <optional>

#include "common/VxError.h"
#include "common/VxText.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

int TVxScriptRunner::RunRegistrarCommand(const std::string& args) {
  return Named("RunRegistrarCommand", [&] {
    const std::vector<std::string> tokens = SplitCommandLine(args);
    if (tokens.size() != 1) RaiseBadArguments(args);
    std::string file = PrepareToken(tokens[0], true, true);
    if (file.empty()) RaiseBadArguments(args);
    SetProgress(0);
    SetMode(1);
    bool registered = false;
    try {
      file = ResolvePathNoCase(file);
      registered = ctx_.fileMaster().Register(file, true);
    } catch (const std::exception& e) {
      SetLastText(e.what());
      return -2;
    }
    if (!registered) {
      SetLastText("No se ha podido registrar el componente \"" +
                  TVxValidatorMaster::ExtractFileName(file) + "\".");
      return -2;
    }
    SetProgress(100);
    return 1;
  });
}

int TVxScriptRunner::RunExecuteCommand(const std::string& args) {
  return Named("RunExecuteCommand", [&] {
    TVxValidatorMaster& v = ctx_.validator();
    std::vector<std::string> tokens = SplitCommandLine(args);
    const bool reboot = ExtractOption(v, "REBOOT", tokens);
    const bool noWait = ExtractOption(v, "NOWAIT", tokens);
    if (tokens.empty()) RaiseBadArguments(args);
    const std::string program = PrepareToken(tokens[0], false, true);
    if (program.empty()) RaiseBadArguments(args);
    // Parameters are the program's own words: variables are replaced, but they
    // are not paths of ours and keep their form.
    std::string params;
    for (size_t i = 1; i < tokens.size(); ++i)
      params += PrepareToken(tokens[i], false, false) + " ";
    params = Trim(params);
    if (reboot) ctx_.SetRebootRequired();

    ShowAction("Ejecutando programa de actualización interno...", 9);
    SetProgress(0);
    ShowStatus("Ejecutando...");
    SetMode(1);
    std::string runnable;
    try {
      runnable = RunnableProgram(program);
    } catch (const std::exception& e) {
      SetLastText(e.what());
      return -2;
    }
    if (ctx_.ExecuteAndWait(runnable, params, !noWait) != 0) {
      SetLastText("Error al ejecutar programa interno de actualización.");
      return -2;
    }
    SetProgress(100);
    ShowStatus("Ejecutado.");
    return 1;
  });
}

std::string TVxScriptRunner::RunnableProgram(const std::string& program) {
  const std::string path = TVxValidatorMaster::QuotePath(program, true);
  // A bare name is looked for along the PATH when it starts.
  if (path.find('/') == std::string::npos) return program;
  const std::string resolved = ResolvePathNoCase(path);
  const FileAttrs attrs = Platform().Stat(resolved);
  if (attrs.exists && !attrs.isDirectory && (attrs.mode & 0111) == 0 && IsOwnCopy(resolved)) {
    // Packs made on Windows carry no execute bits: execute joins read.
    Platform().SetMode(resolved, attrs.mode | 0100 | ((attrs.mode & 0044) >> 2));
  }
  return TVxValidatorMaster::QuotePath(resolved, false);
}

// A file of the pack's own: extracted into the pack's working folder, or added
// to the installation by this pack (its undo deletes it).
bool TVxScriptRunner::IsOwnCopy(const std::string& path) {
  const std::string temp = Trim(ctx_.validator().GetVariable("UpdateTempPath", true));
  if (!temp.empty()) {
    const std::string base = TVxValidatorMaster::PonerBarra(Platform().LongPath(temp));
    const std::string full = Platform().LongPath(path);
    if (base.size() > 1 && full.size() > base.size() && full.compare(0, base.size(), base) == 0)
      return true;
  }
  if (const IVxUndoJournal* journal = ctx_.journal()) {
    const std::string added = "\"" + path + "\"";
    for (int i = journal->Count() - 1; i >= 0; --i)
      if (journal->GetCommand(i) == "DELETE" && journal->GetParams(i) == added) return true;
  }
  return false;
}

int TVxScriptRunner::RunModVerCommand(const std::string& args, bool undo) {
  return Named("RunModVerCommand", [&] {
    TVxValidatorMaster& v = ctx_.validator();
    const std::vector<std::string> tokens = SplitCommandLine(args);
    if (tokens.empty() || tokens.size() > 3) RaiseBadArguments(args);
    const std::string version = PrepareToken(tokens[0], true, false);
    const std::string secondLine = tokens.size() > 1 ? PrepareToken(tokens[1], true, false) : "";
    std::string file = tokens.size() > 2 ? PrepareToken(tokens[2], true, true) : "";
    // Undo puts back what the file held, an empty first line included.
    if (version.empty() && !undo) RaiseBadArguments(args);

    if (!undo) {
      ShowAction("Modificando información de versión...", 0);
      SetProgress(0);
      ShowStatus("Iniciando...");
    }
    SetMode(1);
    try {
      if (file.empty()) file = TVxFileMaster::ChangeExtension(v.GetVariable("exefile"), "ver");
      // The journal of the undo names the file as it is on disk already.
      if (!undo) file = ResolvePathNoCase(file);
      const FileAttrs attrs = Platform().Stat(file);
      if (!undo && (!attrs.exists || attrs.isDirectory))
        Raise("No se encuentra el archivo de versión \"" + file + "\".");
      const std::optional<std::string> second =
          secondLine.empty() ? std::nullopt : std::optional<std::string>(secondLine);
      ctx_.fileMaster().WriteVersionFile(file, version, undo ? nullptr : ctx_.journal(), second);
    } catch (const std::exception& e) {
      SetLastText(e.what());
      return -2;
    }
    SetProgress(100);
    return 1;
  });
}

}  // namespace vx
