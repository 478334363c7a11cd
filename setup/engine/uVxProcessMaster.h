// The engine of the normal working mode: owns the validator, file, version,
// HTTP and FTP masters, offers TProcessMasterCommInterface to the window and
// the masters, runs one update session, decides its result, cleans up and
// saves the run log.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"
#include "engine/uVxEngineSettings.h"
#include "engine/uVxMemoryJournal.h"
#include "engine/uVxRunLog.h"
#include "engine/uVxScript.h"
#include "engine/uVxSemFilesList.h"
#include "platform/VxPlatform.h"

namespace vx {

class TVxValidatorMaster;
class TVxFileMaster;
class TVxVersionMaster;
class TVxVersionNode;
class TVxHTTPMaster;
class TVxFTPMaster;
struct MBoxSpec;

// The journal of a run of several programs (the simple modes) names this in
// place of a pack's version.
inline constexpr const char* kSeveralPrograms = "programas";

class TVxProcessMaster : public TProcessMasterCommInterface, public IVxScriptContext {
 public:
  TVxProcessMaster();
  ~TVxProcessMaster() override;
  TVxProcessMaster(const TVxProcessMaster&) = delete;
  TVxProcessMaster& operator=(const TVxProcessMaster&) = delete;

  // ---- collaborators (refused while running) ----
  // Takes the validator, defines the script option variables and rewires.
  void SetValidatorMaster(std::unique_ptr<TVxValidatorMaster> validator);
  void SetFileMaster(std::unique_ptr<TVxFileMaster> fileMaster);
  void SetVersionMaster(std::unique_ptr<TVxVersionMaster> versionMaster);
  // The update site's client and the pack download (stored as given, not rewired).
  void SetHTTPMaster(std::unique_ptr<TVxHTTPMaster> httpMaster);
  void SetFTPMaster(std::unique_ptr<TVxFTPMaster> ftpMaster);
  void SetMyApplication(IVxApplication* app);
  // The settings start-up read for this run (pack password, SSL); set before
  // RunProcess.
  void SetSettings(const TVxEngineSettings& settings) { settings_ = settings; }
  const TVxEngineSettings& Settings() const { return settings_; }
  // The lock files taken by the run; exists while RunProcess runs.
  TVxSemFilesList* SemFilesList() const { return semFilesList_.get(); }
  TVxValidatorMaster* ValidatorMaster() const { return FValidatorMaster.get(); }
  TVxFileMaster* FileMaster() const { return FFileMaster.get(); }
  TVxVersionMaster* VersionMaster() const { return FVersionMaster.get(); }
  TVxHTTPMaster* HTTPMaster() const { return FHTTPMaster.get(); }
  TVxFTPMaster* FTPMaster() const { return FFTPMaster.get(); }
  IVxApplication* MyApplication() const { return FMyApplication; }
  TSetupFormCommInterface* SetupForm() const { return FSetupForm; }
  // Opens the variable list window (set by the wizard; none on a console).
  void SetVariableListViewer(std::function<void(TVxValidatorMaster&)> viewer);

  // ---- TProcessMasterCommInterface ----
  void SetSetupFormComm(TSetupFormCommInterface* form) override;
  void GetVariable(const std::string& name, std::string& value) override;
  void SetVariable(const std::string& name, const std::string& value) override;
  void ReplaceVariables(const std::string& text, std::string& result) override;
  void SetTextToFixedSizeLabel(const std::string& text, IVxFixedLabel* label,
                               bool addDots) override;
  void UserNext(bool value) override;
  void UserCancel(bool value) override;
  void OptionNext(const std::string& option) override;
  void UserCannotAnswer(const std::string& why) override;
  bool IsCancelled() override { return FCancelled; }
  bool IsStarted() override { return FRunning; }
  int RunProcess() override;
  std::vector<std::string> SplitCommandLine(const std::string& text) override;
  void ShowStatus(const std::string& text) override;
  void ShowDetail(const std::string& text) override;
  void ShowAction(const std::string& text, int icon) override;
  void SetProgress(int percent) override;
  void SetMode(int mode) override;
  void GetResponse(int mode, std::string& text) override;
  void SetTitle(const std::string& text) override;
  void ShowVariableList() override;
  void WriteLog(const std::string& text) override;

  // ---- IVxScriptContext: what the script runner uses of the engine ----
  TVxValidatorMaster& validator() override;
  TVxFileMaster& fileMaster() override;
  IVxUndoJournal* journal() override { return FUndoScript.get(); }
  TProcessMasterCommInterface* comm() override { return this; }
  TSetupFormCommInterface* form() override { return FSetupForm; }
  void SetCancelRequest(bool value) override { FCancelled = value; }
  IVxApplication* application() override { return FMyApplication; }
  // While a pack is applied: whether this run updates its server side (taken
  // when the pack starts); otherwise IsServerAtClientVersion.
  bool UpdatesServerSide() override;

  // ---- engine operations ----
  // One update session; the result code (rcError ... rcSelfUpdate).
  virtual int StartProcess();
  // Finds packs: with searchNew, versions newer than the installed one;
  // without it, the pack of the next version of the chain (its information
  // file read into the catalogue).
  virtual void FindPack(bool searchNew);
  // Applies the next pack of the chain (reports through FError and LastText).
  virtual void UpdatePack();
  // Runs the script of a loaded, extracted pack under the program lock, with
  // the database check and update; undoes it on failure. 1 applied, -1
  // cancelled, other values failed.
  virtual int RunScript(TVxVersionNode* node);
  // At the start of a run: a pack that an earlier run left half applied (it
  // was killed, or the machine stopped) is undone, or finished when it was
  // complete, from its journal on disk. 0 nothing to do, 1 done (one status
  // line and the log say what), -1 it could not be completed: LastText names
  // the file, and the journal and every backup stay for the next try.
  int RecoverInterruptedUpdate();
  // Replays the undo journal of the pack being applied; true when all of it
  // was undone.
  bool UndoCurrentUpdate();
  // Extracts the files of a pack matching mask into its temporary folder.
  virtual bool ExtractFiles(TVxVersionNode* node, const std::string& mask);
  // PreguntarUser ("ask the user"): the question page: "[INTERNET]", a folder (maybe with the copy
  // marker), or "" when the user cancelled.
  std::string PreguntarUser(const std::string& version, const std::string& defaultFolder);
  static void ParsePathResponse(const std::string& answer, std::string& packFolder,
                                std::string& lastFolder);
  static void ParseFilePathResponse(const std::string& path, std::string& markedPath,
                                    std::string& cleanPath);
  bool PrepareSelfUpdate();
  // Deletes the extraction folder of node, or of every node when null.
  void DeleteTemporaryFiles(TVxVersionNode* node);
  // The final text of a run that ended in error, was cancelled, found the
  // program current, or updated it.
  enum class TFinalText { Error, Cancelled, Current, Updated };
  std::string BuildFinalText(TFinalText kind);
  bool IsSameVersion();
  bool IsServerAtClientVersion();
  // The last question page got no answer because nobody could give one.
  bool IsUnanswered() const { return unanswered_; }
  // A script command asked for a restart of the system.
  void SetRebootRequired() override { FRebootRequired = true; }
  IVxUndoJournal* UndoScript() const { return FUndoScript.get(); }

 protected:
  void WireMasters();
  void RefuseWhileRunning(const char* setter, const std::string& message) const;
  void CheckCollaborators() const;
  // Step 6 of the run: result code, lblMsgFin, LastText, CommandToRunOnExit.
  int DecideOutcome();
  // Step 7: extraction folders; a failure shows a warning box.
  void CleanUp();
  // Runs deleteFiles with Cancel locked and the cancel request kept; a
  // failure shows the warning box and gives false.
  bool CleanUpWith(const std::function<void()>& deleteFiles);
  // The question page shown waits for Next or Cancel (or for nobody to be
  // able to answer); true when Next was pressed.
  bool WaitForNextOrCancel();
  // Step 8: FIN record and the log file; a failure shows a warning box.
  void SaveLog(int result);
  std::string LogFileName();
  std::string Var(const std::string& name);
  // The last outcome text; empty while none was set.
  std::string LastText() const;
  // A variable's value, empty when it does not exist.
  std::string VarOrEmpty(const std::string& name) const;
  void Log(const char* code, const std::string& text);
  void Warn(const std::string& text);
  // The end of a run in the log: the end page's message and final text as the
  // user reads them.
  void LogFinalText();
  // A message box shown during the run, with its answer, as a BOX record.
  void LogMessageBox(const MBoxSpec& box, const std::string& answer);
  // A question nobody could answer ends the search as an error: LastText gets
  // reason (what the question said above it) and what would have answered.
  void FailUnanswered(const std::string& reason);
  // A folder answer that names no existing folder: false, with LastText
  // saying so.
  bool AnsweredFolderExists(const std::string& folder);

  // ---- the Internet side of the pack search (the HTTP and FTP masters) ----
  // Asks the update site for a version newer than the installed one (fills
  // node): 1 found, -1 none, -2 cancelled, -3 no answer (the user is asked).
  virtual int QueryNewVersion(TVxVersionNode* node);
  // Asks the update site where the pack of node's version is: as above.
  virtual int QueryPackLocation(TVxVersionNode* node);
  // Downloads node's pack into its PackFolder; restart discards a partial file.
  virtual bool DownloadPack(TVxVersionNode* node, bool restart);
  // The program's lock file taken exclusively (five tries), or null.
  virtual std::unique_ptr<IVxHandle> LockProgram(const std::string& semfile);

  // Steps of FindPack (uVxProcessFind.cpp).
  void CheckFindCollaborators() const;
  void SearchNewVersions();
  void FindChainPack(TVxVersionNode* node);
  // The node's pack path when the file master finds it in node's PackFolder.
  std::string SearchPackFolder(TVxVersionNode* node);
  // Copies a pack found with the copy marker into the updates folder when
  // needed; sets node's PackFolder / PackFileName to the pack to use.
  void TakeFoundPack(TVxVersionNode* node, const std::string& found);
  // Extracts "Info.ini" and reads it into the catalogue; node may be replaced.
  // On failure, why says what is wrong with the pack (empty when cancelled).
  bool LoadPackInformation(TVxVersionNode* node, std::string& why);
  // Steps of RunScript (uVxProcessApply.cpp).
  int LockAndCheckDatabase(std::unique_ptr<IVxHandle>& lock);
  void UpdateDatabaseAfterScript(TVxVersionNode* node, int& result);
  void FinishPack(const std::string& version, bool applied);
  // The journal of the pack about to be applied: on disk in the undo folder
  // (in memory when there is none), begun with the pack's description.
  void BeginJournal(const std::string& version);
  // The pack's changes are final: what it wrote is pushed to the disk, then
  // its journal is committed.
  void CommitJournal();
  std::string JournalPath() const;

  TSetupFormCommInterface* FSetupForm = nullptr;
  bool FCancelled = false;
  bool FUserNext = false;
  bool FError = false;
  bool FCopyToUpdatePacks = false;
  bool FRebootRequired = false;
  // The form could not ask anybody the last question (UserCannotAnswer).
  bool unanswered_ = false;
  std::string unansweredWhy_;
  // The outcome text above the last question page (PreguntarUser).
  std::string questionReason_;
  std::unique_ptr<IVxUndoJournal> FUndoScript;
  std::unique_ptr<TVxRunLog> FLog;
  bool FRunning = false;
  std::string FLastPackFolder;
  std::unique_ptr<TVxFileMaster> FFileMaster;
  std::unique_ptr<TVxVersionMaster> FVersionMaster;
  std::unique_ptr<TVxValidatorMaster> FValidatorMaster;
  std::unique_ptr<TVxHTTPMaster> FHTTPMaster;
  std::unique_ptr<TVxFTPMaster> FFTPMaster;
  IVxApplication* FMyApplication = nullptr;
  TVxEngineSettings settings_;
  std::unique_ptr<TVxSemFilesList> semFilesList_;
  std::function<void(TVxValidatorMaster&)> variableListViewer_;
  // Runs scripts forward and the journal back, for every pack of the run.
  std::unique_ptr<TVxScriptRunner> scriptRunner_;
  // The pack being applied updates the server side (lock, database, lines
  // marked server-only); valid while applyingPack_.
  bool applyingPack_ = false;
  bool packUpdatesServer_ = false;
};

}  // namespace vx
