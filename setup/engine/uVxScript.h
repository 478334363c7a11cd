// The update script of a pack: the lines of the section [Script] of its
// information file, run in order, forward. Every change a line makes that can
// be reversed is recorded in the undo journal (uVxUndoJournal.h); a pack that
// fails is undone by replaying the journal through the same dispatcher in
// undo mode, last change first (uVxUndoReplay.cpp).
//
// ---- The script language ----
//
// A line:  WORD[(SERVERONLY)] = arguments
//   - A line without "=", or whose first non-blank character is ";", is
//     ignored and counts as done.
//   - WORD is the text before the first "=", every blank removed, case ignored.
//     Any word not listed below fails the pack: "Comando de script desconocido
//     (<line>).".
//   - (SERVERONLY) in the word: the line runs only when this run updates the
//     program's server side. Normal mode: the server's version equals the
//     client's. Simple modes: the program's <code>ServerDir and <code>ClientDir
//     name one folder, and the program must not be open (its <code>Semaforo
//     file free), else the pack fails. Otherwise the line is skipped.
//   - The arguments are tokens separated by blanks or tabs; a double quote
//     groups blanks into one token (the quotes stay in it until the command
//     takes them off). A quote left open takes the rest of the text into its
//     token.
//   - "<NAME>" references a variable and is replaced before a token is used;
//     paths may be written with "\" and a drive letter, as on Windows.
//   - Options are written as variable references, anywhere among the tokens:
//     <RECURSIVE>, <NOOVERWRITE>, <CHECKVERSION>, <REBOOT> (the run ends asking
//     for a restart) and <NOWAIT>. A token that held only options is dropped.
//
// Commands, each in its unit uVxScript<Command>.cpp with its reverse step:
//   COPY source-with-mask destination-folder
//                [<RECURSIVE>] [<NOOVERWRITE>] [<CHECKVERSION>] [<REBOOT>]
//       Copies the matching files (wildcards * and ?) into the folder, with
//       subfolders when RECURSIVE. NOOVERWRITE keeps files that exist;
//       CHECKVERSION keeps files whose version is newer. A source folder that
//       does not exist copies nothing and still creates the destination.
//       Journal: COPY "backup" "target" for each file replaced,
//                DELETE "target" for each file added.
//   DELETE path-with-mask [<RECURSIVE>] [<REBOOT>]
//       Deletes the matching files (and subfolders when RECURSIVE), removing
//       the folders it empties. Journal: COPY "backup" "file" for each file.
//   EXECUTE program [parameters...] [<NOWAIT>] [<REBOOT>]
//       Runs the program in its own folder and waits until it ends (NOWAIT:
//       only until it has started). Its exit code is not examined. No journal.
//   EXECUTEUNDO program [parameters...] [<NOWAIT>] [<REBOOT>]
//       Runs nothing forward. Journal: EXECUTEUNDO with the line's argument
//       text, so the program runs, as EXECUTE, only if the pack is undone.
//   MODVER [version [second-line [version-file]]]
//       Rewrites the version file: line 1 the version, line 2 the second line
//       when given (CR LF). The file is the third token, or the configured
//       verfile, or exefile with the extension "ver"; it must exist. Without
//       arguments the pack's version and release date are written.
//       Journal: MODVER  "old line 1" "old line 2" "file".
//   REGISTRAR component
//       Registers the component. No journal.
//   VDF5KEY arguments / VDF5ICONS arguments
//       The DataFlex registry key and shortcuts of the pack's program; only for
//       a program installed beside a related one (<code>_RELCODE not empty),
//       and otherwise done without doing anything.
//
// Every command answers done or failed, with the reason in LastText. A wrong
// argument list (a missing or extra path, an empty path) raises instead
// "<Runner>: Los parámetros del comando no son correctos (<arguments>).", which
// ends the pack through its exception path.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/uVxUndoJournal.h"
#include "engine/uVxCommandLine.h"  // SplitCommandLine: the argument tokenizer

namespace vx {

class TVxValidatorMaster;
class TVxFileMaster;
class TVxVersionNode;
class TProcessMasterCommInterface;
class TSetupFormCommInterface;
class IVxApplication;
enum class TVxCopyResult : int;

// Command codes of a script line.
enum TScriptCommand : int {
  scIgnored = 0,
  scUnknown = 1,
  scCopy = 2,
  scDelete = 3,
  scExecute = 4,
  scExecuteUndo = 5,
  scModVer = 6,
  scRegistrar = 7,
  scVdf5Key = 8,
  scVdf5Icons = 9,
};

// The option names (each a variable with an empty value while a script runs).
inline constexpr char kOptionRecursive[] = "RECURSIVE";
inline constexpr char kOptionNoOverwrite[] = "NOOVERWRITE";
inline constexpr char kOptionCheckVersion[] = "CHECKVERSION";
inline constexpr char kOptionReboot[] = "REBOOT";
inline constexpr char kOptionNoWait[] = "NOWAIT";
inline constexpr const char* kScriptOptions[] = {kOptionNoWait, kOptionRecursive, kOptionReboot,
                                                 kOptionNoOverwrite, kOptionCheckVersion};

// What a script line, and each command, answers.
enum class TScriptResult : int {
  Done = 1,
  Failed = -2,  // the reason is in LastText
};

struct ParsedLine {
  int code = scIgnored;
  std::string args;         // the text after the first "=", trimmed
  bool serverOnly = false;  // the command word carried "(SERVERONLY)"
};

// Splits "WORD(SERVERONLY) = args". Comments (";") and lines without "=" give
// code 0; a server-only command gives code 0 when the run does not update the
// server side.
ParsedLine ParseScriptLine(const std::string& line, bool updatesServerSide);

// Removes the option "<name>" from every token (a token left blank is dropped,
// one with other text keeps that text); true when the option was there.
bool ExtractOption(TVxValidatorMaster& validator, const std::string& name,
                   std::vector<std::string>& tokens);

// A token ready for use: variables replaced, blanks trimmed, a path in the
// program's form ("/", no drive letter), then quotes taken off (unquote) or
// put on where a blank needs them.
std::string PrepareScriptToken(TVxValidatorMaster& validator, const std::string& token,
                               bool unquote, bool isPath);

// "Los parámetros del comando no son correctos (" + args + ")."
[[noreturn]] void RaiseBadArguments(const std::string& args);
// "Comando de script desconocido (" + line + ")."
std::string UnknownCommandText(const std::string& line);

// What the script runners need of the process master that runs them.
class IVxScriptContext {
 public:
  virtual ~IVxScriptContext() = default;
  virtual TVxValidatorMaster& validator() = 0;
  virtual TVxFileMaster& fileMaster() = 0;
  // The journal of the pack being applied (null: nothing is journaled).
  virtual IVxUndoJournal* journal() = 0;
  // The engine's interface for status, progress and cancel (may be null).
  virtual TProcessMasterCommInterface* comm() = 0;
  // The window, for switching its Cancel button during an undo (may be null).
  virtual TSetupFormCommInterface* form() { return nullptr; }
  // Sets or clears the cancel request quietly, as the undo does around its
  // replay: nobody pressed anything, so nothing is logged or shown.
  virtual void SetCancelRequest(bool value) = 0;
  virtual IVxApplication* application() { return nullptr; }
  // A REBOOT option was met: the run ends asking for a restart.
  virtual void SetRebootRequired() = 0;
  // Normal mode: whether this run updates the server side (server version
  // equals client version).
  virtual bool UpdatesServerSide() = 0;
  // Simple modes: the server side is judged per program by its folders, and a
  // server-only line first checks the program's lock file.
  virtual bool IsSimpleMode() { return false; }
  // Program code of the pack's node ("" without a node).
  virtual std::string ProgramCode(const TVxVersionNode* node);
  // Starts a program (quotes removed) with its parameter text; waits when
  // asked while the window keeps working. 0 started, -1 not started.
  virtual int ExecuteAndWait(const std::string& program, const std::string& params, bool wait);
  // The DataFlex registration commands. Until they are provided, they fail
  // with the unknown-command text for the line.
  virtual TScriptResult RunVDFKeyCommand(const std::string& code, const std::string& args,
                                         const std::string& line);
  virtual TScriptResult RunVDFIconsCommand(const std::string& code, const std::string& args,
                                           const std::string& line);
};

// Runs script lines forward (a pack's script) or in undo mode (the journal).
class TVxScriptRunner {
 public:
  explicit TVxScriptRunner(IVxScriptContext& context) : ctx_(context) {}

  // The dispatcher (uVxScriptRunner.cpp). node: the pack's node (null in undo
  // mode); undo: the line is a journal entry.
  TScriptResult DispatchScriptLine(const std::string& line, const TVxVersionNode* node, bool undo);

  // ---- COPY (uVxScriptCopy.cpp) ----
  TScriptResult RunCopyCommand(const std::string& args, bool undo);
  // Copies the files of source (folder + mask) into the folder destination,
  // with backup and journal, descending into subfolders when recursive. Names
  // are looked up without case (a target that exists keeps its spelling, a
  // new one takes the source's); an ambiguous name fails with the reason. The
  // first result other than Done ends the walk.
  TVxCopyResult CopyMatchingFiles(const std::string& source, const std::string& destination,
                                  bool checkVersion, bool noOverwrite, bool recursive,
                                  int64_t& totalBytes, int64_t& bytesDone);

  // ---- DELETE (uVxScriptDelete.cpp) ----
  TScriptResult RunDeleteCommand(const std::string& args, bool undo);

  // ---- EXECUTE and EXECUTEUNDO (uVxScriptExecute.cpp) ----
  TScriptResult RunExecuteCommand(const std::string& args);
  TScriptResult RunExecuteUndoCommand(const std::string& args, bool undo);

  // ---- MODVER (uVxScriptModVer.cpp) ----
  TScriptResult RunModVerCommand(const std::string& args, bool undo);
  // The argument text that MODVER runs with, after the node's version and
  // date and the configured version file have been filled in.
  std::string ModVerArguments(const std::string& args, const TVxVersionNode* node);

  // ---- REGISTRAR (uVxScriptRegistrar.cpp) ----
  TScriptResult RunRegistrarCommand(const std::string& args);

  // ---- VDF5KEY and VDF5ICONS (uVxScriptDataFlex.cpp) ----
  TScriptResult RunDataFlexCommand(int code, const std::string& programCode,
                                   const std::string& args, const std::string& line);

  // ---- the undo replay (uVxUndoReplay.cpp) ----
  // Replays the journal last to first in undo mode; on success empties the
  // journal and the undo folder. True when every entry was undone.
  bool UndoCurrentUpdate();
  // Empties the journal and deletes the backups in the undo folder (errors
  // ignored): after a pack was applied or undone.
  void EmptyUndoData();

  // The program's server and client folders (code + "ServerDir", code +
  // "ClientDir") are the same folder, so this machine holds its server side.
  static bool IsServerByPathAndApCod(TVxValidatorMaster& validator, const std::string& code);

 private:
  TScriptResult DispatchCommand(const std::string& line, const TVxVersionNode* node, bool undo);
  bool UpdatesServerSideFor(const TVxVersionNode* node);
  std::string PrepareToken(const std::string& token, bool unquote, bool isPath);
  void SetLastText(const std::string& text);
  std::string LastText();
  void ShowAction(const std::string& text, int kind);
  void ShowStatus(const std::string& text);
  void SetProgress(int percent);
  void SetMode(int mode);
  // Runs the step of a command: false (with the reason in LastText) or a
  // raised failure (its message goes to LastText) fails the command; otherwise
  // the progress is full and the command is done.
  TScriptResult RunStep(const std::function<bool()>& step);

  // COPY
  struct TCopyWalk {
    bool checkVersion, noOverwrite, recursive;
    int64_t& totalBytes;
    int64_t& bytesDone;
  };
  bool ResolveCopyPaths(const std::string& source, const std::string& destination,
                        std::string& folder, std::string& mask, std::string& target);
  TVxCopyResult CopyFolderFiles(const std::string& folder, const std::string& mask,
                                const std::string& destination, const TCopyWalk& walk);
  TScriptResult RestoreBackup(const std::string& backup, const std::string& target);
  // The entry being undone is the first one of this replay: an earlier undo
  // that was interrupted may have made its step already.
  bool firstUndoStep_ = false;
  // DELETE
  TScriptResult DeleteAddedFile(const std::string& path);
  // EXECUTE: the program as spelt on disk; our own copy (extracted from the
  // pack, or a file this pack added) that lacks the execute bits gets them.
  std::string RunnableProgram(const std::string& program);
  bool IsOwnCopy(const std::string& path);

  IVxScriptContext& ctx_;
};

}  // namespace vx
