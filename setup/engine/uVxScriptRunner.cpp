// The dispatcher of script lines and what every command shares: token
// preparation, the outcome text, and status and progress on the window.
#include "common/VxError.h"
#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxCommandLine.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

// ---- the context's defaults ----

std::string IVxScriptContext::ProgramCode(const TVxVersionNode* node) {
  // A null node gives an empty code, so lookups built from it, such as code + "Semaforo", fall
  // back to the bare variable name.
  return node ? node->AppCode : std::string();
}

int IVxScriptContext::ExecuteAndWait(const std::string& program, const std::string& params,
                                     bool wait) {
  // Calls the free function of the same name with the context's application.
  return vx::ExecuteAndWait(application(), program, params, wait);
}

// ---- shared by the commands ----

std::string UnknownCommandText(const std::string& line) {
  return "Comando de script desconocido (" + line + ").";
}

void RaiseBadArguments(const std::string& args) {
  Raise("Los parámetros del comando no son correctos (" + args + ").");
}

std::string PrepareScriptToken(TVxValidatorMaster& validator, const std::string& token,
                               bool unquote, bool isPath) {
  // Variables are replaced before trimming, so spaces a variable brings at either end are cut as
  // well.
  std::string text = Trim(validator.ReplaceVariables(token));
  if (isPath) {
    // Requiring two characters keeps a lone '"' from counting as quoted. A quoted path is
    // normalized inside its quotes, so QuotePath can still strip or keep them as unquote asks.
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    text =
        quoted ? "\"" + NormalizePath(text.substr(1, text.size() - 2)) + "\"" : NormalizePath(text);
  }
  return TVxValidatorMaster::QuotePath(text, unquote);
}

std::string TVxScriptRunner::PrepareToken(const std::string& token, bool unquote, bool isPath) {
  return PrepareScriptToken(ctx_.validator(), token, unquote, isPath);
}

void TVxScriptRunner::SetLastText(const std::string& text) {
  // The outcome text lives in a validator variable rather than in the runner, so it can be read
  // through the validator by anyone who holds it.
  ctx_.validator().SetVariable(kVarLastText, text);
}

std::string TVxScriptRunner::LastText() { return ctx_.validator().GetVariable(kVarLastText, true); }

void TVxScriptRunner::ShowAction(const std::string& text, int kind) {
  // These window calls do nothing when the context has no comm interface, so commands can call
  // them unconditionally.
  if (TProcessMasterCommInterface* comm = ctx_.comm()) comm->ShowAction(text, kind);
}

void TVxScriptRunner::ShowStatus(const std::string& text) {
  if (TProcessMasterCommInterface* comm = ctx_.comm()) comm->ShowStatus(text);
}

void TVxScriptRunner::SetProgress(int percent) {
  if (TProcessMasterCommInterface* comm = ctx_.comm()) comm->SetProgress(percent);
}

void TVxScriptRunner::SetMode(int mode) {
  if (TProcessMasterCommInterface* comm = ctx_.comm()) comm->SetMode(mode);
}

TScriptResult TVxScriptRunner::RunStep(const std::function<bool()>& step) {
  try {
    // A false result leaves the outcome text to the step. Progress reaches 100 only on success.
    if (!step()) return TScriptResult::Failed;
  } catch (const std::exception& e) {
    SetLastText(e.what());
    return TScriptResult::Failed;
  }
  SetProgress(100);
  return TScriptResult::Done;
}

bool TVxScriptRunner::UpdatesServerSideFor(const TVxVersionNode* node) {
  // Simple mode decides per program, from its server and client folders. Otherwise one setting of
  // the context holds for every line.
  if (ctx_.IsSimpleMode()) return IsServerByPathAndApCod(ctx_.validator(), ctx_.ProgramCode(node));
  return ctx_.UpdatesServerSide();
}

// ---- the dispatcher ----

TScriptResult TVxScriptRunner::DispatchScriptLine(const std::string& line,
                                                  const TVxVersionNode* node, bool undo) {
  const TScriptResult result = DispatchCommand(line, node, undo);
  // The changes of a command that wait for their journal are made before the
  // next line runs (a failed command's changes are undone instead).
  if (undo || result != TScriptResult::Done) return result;
  // Only a successful forward command flushes its pending changes, and a failed flush turns Done
  // into Failed.
  if (!ctx_.fileMaster().FlushChanges(ctx_.journal())) return TScriptResult::Failed;
  return result;
}

TScriptResult TVxScriptRunner::DispatchCommand(const std::string& line, const TVxVersionNode* node,
                                               bool undo) {
  TVxValidatorMaster& v = ctx_.validator();
  // The first parse assumes the server side is updated, so a server-only command keeps its real
  // code. Only such a line pays for the per-node check and is parsed again. For example,
  // "COPY(SERVERONLY) = ..." becomes scIgnored when UpdatesServerSideFor(node) is false.
  ParsedLine parsed = ParseScriptLine(line, true);
  if (parsed.serverOnly && parsed.code != scIgnored && parsed.code != scUnknown)
    parsed = ParseScriptLine(line, UpdatesServerSideFor(node));
  const std::string code = ctx_.ProgramCode(node);

  // A server-only line that was not ignored is refused while the program's lock file is in use. An
  // empty lock-file variable skips the check.
  if (ctx_.IsSimpleMode() && parsed.serverOnly && parsed.code != scIgnored) {
    const std::string lockFile = Trim(v.GetVariable(code + "Semaforo", true));
    if (!lockFile.empty() && TVxValidatorMaster::IsFileInUse(lockFile)) {
      SetLastText(
          "La actualización no puede continuar, hay un programa abierto. Ciérrelo y vuelva a "
          "iniciar la actualización.");
      return TScriptResult::Failed;
    }
  }

  switch (parsed.code) {
    case scIgnored:
      // An ignored line counts as done, so the dispatcher goes on to the flush step as for any
      // successful command.
      return TScriptResult::Done;
    case scCopy:
      return RunCopyCommand(parsed.args, undo);
    case scDelete:
      return RunDeleteCommand(parsed.args, undo);
    case scExecute:
      return RunExecuteCommand(parsed.args);
    case scExecuteUndo:
      return RunExecuteUndoCommand(parsed.args, undo);
    case scModVer:
      // In undo mode the journal's arguments are used as they stand. Forward, ModVerArguments
      // derives them from the line and the node.
      return RunModVerCommand(undo ? parsed.args : ModVerArguments(parsed.args, node), undo);
    case scRegistrar:
      return RunRegistrarCommand(parsed.args);
    case scVdf5Key:
    case scVdf5Icons:
      // Both codes share one handler, which also gets the program code and the whole line.
      return RunDataFlexCommand(parsed.code, code, parsed.args, line);
    default:
      SetLastText(UnknownCommandText(line));
      return TScriptResult::Failed;
  }
}

}  // namespace vx
