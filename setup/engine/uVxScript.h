// The update script language of a pack: the line parser, the option tokens, the
// command runners (COPY, DELETE, EXECUTE, MODVER, REGISTRAR, ...) and the undo
// replay that runs the journal back through the same dispatcher.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/uVxCommandLine.h"  // SplitCommandLine: the argument tokenizer
#include "engine/uVxUndoScript.h"

namespace vx {

class TVxValidatorMaster;
class TVxFileMaster;
class TVxVersionNode;
class TProcessMasterCommInterface;
class TSetupFormCommInterface;
class IVxApplication;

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
  // The DataFlex registration commands. Until they are provided, they answer
  // -2 with the unknown-command text for the line.
  virtual int RunVDFKeyCommand(const std::string& code, const std::string& args,
                               const std::string& line);
  virtual int RunVDFIconsCommand(const std::string& code, const std::string& args,
                                 const std::string& line);
};

// Runs script lines forward (a pack's script) or in undo mode (the journal).
// Runners answer 1 done or -2 failed with the reason in LastText; a wrong
// argument list raises "Runner: Los parámetros del comando no son correctos (...)."
class TVxScriptRunner {
 public:
  explicit TVxScriptRunner(IVxScriptContext& context) : ctx_(context) {}

  int DispatchScriptLine(const std::string& line, const TVxVersionNode* node, bool undo);

  int RunCopyCommand(const std::string& args, bool undo);
  int RunDeleteCommand(const std::string& args, bool undo);
  int RunRegistrarCommand(const std::string& args);
  int RunExecuteCommand(const std::string& args);
  int RunModVerCommand(const std::string& args, bool undo);

  // Copies the files of source (folder + mask) into the folder destination,
  // with backup and journal, descending into subfolders when recursive. Names
  // are looked up without case (a target that exists keeps its spelling, a
  // new one takes the source's); an ambiguous name fails with the reason.
  int CopyMatchingFiles(const std::string& source, const std::string& destination,
                        bool checkVersion, bool noOverwrite, bool recursive, int64_t& totalBytes,
                        int64_t& bytesDone);

  // Replays the journal last to first in undo mode; on success empties the
  // journal and the undo folder. True when every entry was undone.
  bool UndoCurrentUpdate();
  // Empties the journal and deletes the backups in the undo folder (errors
  // ignored): after a pack was applied or undone.
  void EmptyUndoData();

  // The program's server and client folders (code + "ServerDir", code +
  // "ClientDir") are the same folder, so this machine holds its server side.
  static bool IsServerByPathAndApCod(TVxValidatorMaster& validator, const std::string& code);

  // The argument text that MODVER runs with, after the node's version and
  // date and the configured version file have been filled in.
  std::string ModVerArguments(const std::string& args, const TVxVersionNode* node);

 private:
  bool UpdatesServerSideFor(const TVxVersionNode* node);
  // "Los parámetros del comando no son correctos (" + args + ")."
  [[noreturn]] static void RaiseBadArguments(const std::string& args);
  std::string PrepareToken(const std::string& token, bool unquote, bool isPath);
  void SetLastText(const std::string& text);
  std::string LastText();
  void ShowAction(const std::string& text, int icon);
  void ShowStatus(const std::string& text);
  void SetProgress(int percent);
  void SetMode(int mode);
  struct TCopyWalk {
    bool checkVersion, noOverwrite, recursive;
    int64_t& totalBytes;
    int64_t& bytesDone;
  };
  bool ResolveCopyPaths(const std::string& source, const std::string& destination,
                        std::string& folder, std::string& mask, std::string& target);
  int CopyFolderFiles(const std::string& folder, const std::string& mask,
                      const std::string& destination, const TCopyWalk& walk);
  // EXECUTE's program as spelt on disk; our own copy (extracted from the pack,
  // or a file this pack added) that lacks the execute bits gets them.
  std::string RunnableProgram(const std::string& program);
  bool IsOwnCopy(const std::string& path);
  int RestoreBackup(const std::string& backup, const std::string& target);
  int DeleteAddedFile(const std::string& path);

  IVxScriptContext& ctx_;
};

}  // namespace vx
