// EXECUTE and EXECUTEUNDO: run a program of the pack, now or only if the pack
// is undone. The program's path is looked up without case (forward, and the
// program of EXECUTEUNDO, which the journal keeps as the script wrote it).
//
//   EXECUTE program [parameters...] [<NOWAIT>] [<REBOOT>]
//   EXECUTEUNDO program [parameters...] [<NOWAIT>] [<REBOOT>]
//   journal: EXECUTEUNDO <the line's argument text>   run as EXECUTE by the undo
#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxScript.h"
#include "files/uVxFileWalk.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

struct TExecuteLine {
  std::string program;
  std::string params;  // the parameter text, as the program gets it
  bool reboot, noWait;
};

TExecuteLine ParseExecuteLine(TVxValidatorMaster& v, const std::string& args) {
  std::vector<std::string> tokens = SplitCommandLine(args);
  TExecuteLine line;
  line.reboot = ExtractOption(v, kOptionReboot, tokens);
  line.noWait = ExtractOption(v, kOptionNoWait, tokens);
  if (tokens.empty()) RaiseBadArguments(args);
  line.program = PrepareScriptToken(v, tokens[0], false, true);
  if (line.program.empty()) RaiseBadArguments(args);
  // Parameters are the program's own words: variables are replaced, but they
  // are not paths of ours and keep their form.
  for (size_t i = 1; i < tokens.size(); ++i)
    line.params += PrepareScriptToken(v, tokens[i], false, false) + " ";
  line.params = Trim(line.params);
  return line;
}

}  // namespace

TScriptResult TVxScriptRunner::RunExecuteCommand(const std::string& args) {
  return Named("RunExecuteCommand", [&] {
    const TExecuteLine line = ParseExecuteLine(ctx_.validator(), args);
    if (line.reboot) ctx_.SetRebootRequired();

    ShowAction("Ejecutando programa de actualización interno...", akExecute);
    SetProgress(0);
    ShowStatus("Ejecutando...");
    SetMode(pmProgress);
    const TScriptResult result = RunStep([&] {
      if (ctx_.ExecuteAndWait(RunnableProgram(line.program), line.params, !line.noWait) == 0)
        return true;
      SetLastText("Error al ejecutar programa interno de actualización.");
      return false;
    });
    if (result == TScriptResult::Done) ShowStatus("Ejecutado.");
    return result;
  });
}

// Forward the line is only journaled, with its text as written: variables and
// options are read when the undo runs it.
TScriptResult TVxScriptRunner::RunExecuteUndoCommand(const std::string& args, bool undo) {
  if (undo) return RunExecuteCommand(args);
  if (IVxUndoJournal* journal = ctx_.journal()) journal->Add(kJournalExecuteUndo, args);
  return TScriptResult::Done;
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
  const std::string temp = Trim(ctx_.validator().GetVariable(kVarUpdateTempPath, true));
  if (!temp.empty()) {
    const std::string base = TVxValidatorMaster::PonerBarra(Platform().LongPath(temp));
    const std::string full = Platform().LongPath(path);
    if (base.size() > 1 && full.size() > base.size() && full.compare(0, base.size(), base) == 0)
      return true;
  }
  if (const IVxUndoJournal* journal = ctx_.journal()) {
    const std::string added = JournalDeleteParams(path);
    for (int i = journal->Count() - 1; i >= 0; --i)
      if (journal->GetCommand(i) == kJournalDelete && journal->GetParams(i) == added) return true;
  }
  return false;
}

}  // namespace vx
