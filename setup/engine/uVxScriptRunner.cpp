// The dispatcher of script lines and what every runner shares: token
// preparation, the outcome text, and status and progress on the window.
#include "common/VxError.h"
#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxCommandLine.h"
#include "engine/uVxScript.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

std::string UnknownCommandText(const std::string& line) {
  return "Comando de script desconocido (" + line + ").";
}

}  // namespace

// ---- the context's defaults ----

std::string IVxScriptContext::ProgramCode(const TVxVersionNode* node) {
  return node ? node->AppCode : std::string();
}

int IVxScriptContext::ExecuteAndWait(const std::string& program, const std::string& params,
                                     bool wait) {
  return vx::ExecuteAndWait(application(), program, params, wait);
}

int IVxScriptContext::RunVDFKeyCommand(const std::string&, const std::string&,
                                       const std::string& line) {
  validator().SetVariable("LastText", UnknownCommandText(line));
  return -2;
}

int IVxScriptContext::RunVDFIconsCommand(const std::string&, const std::string&,
                                         const std::string& line) {
  validator().SetVariable("LastText", UnknownCommandText(line));
  return -2;
}

// ---- shared by the runners ----

void TVxScriptRunner::SetLastText(const std::string& text) {
  ctx_.validator().SetVariable("LastText", text);
}

std::string TVxScriptRunner::LastText() { return ctx_.validator().GetVariable("LastText", true); }

void TVxScriptRunner::ShowAction(const std::string& text, int icon) {
  if (TProcessMasterCommInterface* comm = ctx_.comm()) comm->ShowAction(text, icon);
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

void TVxScriptRunner::RaiseBadArguments(const std::string& args) {
  Raise("Los parámetros del comando no son correctos (" + args + ").");
}

// Variables replaced, blanks trimmed, a path in the program's form ("/", no
// drive letter), then quotes taken off (unquote) or put on where a blank needs
// them.
std::string TVxScriptRunner::PrepareToken(const std::string& token, bool unquote, bool isPath) {
  std::string text = Trim(ctx_.validator().ReplaceVariables(token));
  if (isPath) {
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    text =
        quoted ? "\"" + NormalizePath(text.substr(1, text.size() - 2)) + "\"" : NormalizePath(text);
  }
  return TVxValidatorMaster::QuotePath(text, unquote);
}

bool TVxScriptRunner::UpdatesServerSideFor(const TVxVersionNode* node) {
  if (ctx_.IsSimpleMode()) return IsServerByPathAndApCod(ctx_.validator(), ctx_.ProgramCode(node));
  return ctx_.UpdatesServerSide();
}

// ---- the dispatcher ----

std::string TVxScriptRunner::ModVerArguments(const std::string& args, const TVxVersionNode* node) {
  TVxValidatorMaster& v = ctx_.validator();
  std::string result = args;
  // The date goes between quotes: a date written with blanks stays one token.
  if (node && Trim(result).empty()) result = node->Version + " \"" + node->ReleaseDate + "\"";
  const std::string verfile = Trim(v.GetVariable("verfile", true));
  if (verfile.empty()) return result;
  // The configured version file is the third token: after the version alone an
  // empty second line is put in; three tokens already name their file.
  const size_t count = SplitCommandLine(result).size();
  const std::string file = "\"" + Trim(v.ReplaceVariables(verfile)) + "\"";
  if (count == 1) result += " \"\" " + file;
  if (count == 2) result += " " + file;
  return result;
}

int TVxScriptRunner::DispatchScriptLine(const std::string& line, const TVxVersionNode* node,
                                        bool undo) {
  TVxValidatorMaster& v = ctx_.validator();
  ParsedLine parsed = ParseScriptLine(line, true);
  if (parsed.serverOnly && parsed.code != scIgnored && parsed.code != scUnknown)
    parsed = ParseScriptLine(line, UpdatesServerSideFor(node));
  const std::string code = ctx_.ProgramCode(node);

  if (ctx_.IsSimpleMode() && parsed.serverOnly && parsed.code != scIgnored) {
    const std::string lockFile = Trim(v.GetVariable(code + "Semaforo", true));
    if (!lockFile.empty() && TVxValidatorMaster::IsFileInUse(lockFile)) {
      SetLastText(
          "La actualización no puede continuar, hay un programa abierto. Ciérrelo y vuelva a "
          "iniciar la actualización.");
      return -2;
    }
  }

  switch (parsed.code) {
    case scIgnored:
      return 1;
    case scCopy:
      return RunCopyCommand(parsed.args, undo);
    case scDelete:
      return RunDeleteCommand(parsed.args, undo);
    case scExecute:
      return RunExecuteCommand(parsed.args);
    case scExecuteUndo:
      if (undo) return RunExecuteCommand(parsed.args);
      if (IVxUndoJournal* journal = ctx_.journal()) journal->Add("EXECUTEUNDO", parsed.args);
      return 1;
    case scModVer:
      return RunModVerCommand(undo ? parsed.args : ModVerArguments(parsed.args, node), undo);
    case scRegistrar:
      return RunRegistrarCommand(parsed.args);
    case scVdf5Key:
    case scVdf5Icons: {
      // Only a program installed beside a related one gets its DataFlex key
      // and shortcuts.
      if (Trim(v.GetVariable(code + "_RELCODE", true)).empty()) return 1;
      return parsed.code == scVdf5Key ? ctx_.RunVDFKeyCommand(code, parsed.args, line)
                                      : ctx_.RunVDFIconsCommand(code, parsed.args, line);
    }
    default:
      SetLastText(UnknownCommandText(line));
      return -2;
  }
}

}  // namespace vx
