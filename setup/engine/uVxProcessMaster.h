// The engine of the normal working mode: owns the validator, file and version
// masters, offers TProcessMasterCommInterface to the window and the masters,
// runs one update session, decides its result, cleans up and saves the run log.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/uVxCommInterface.h"
#include "engine/uVxRunLog.h"
#include "engine/uVxUndoScript.h"

namespace vx {

class TVxValidatorMaster;
class TVxFileMaster;
class TVxVersionMaster;
class TVxVersionNode;

class TVxProcessMaster : public TProcessMasterCommInterface {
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
  void SetMyApplication(IVxApplication* app);
  TVxValidatorMaster* ValidatorMaster() const { return FValidatorMaster.get(); }
  TVxFileMaster* FileMaster() const { return FFileMaster.get(); }
  TVxVersionMaster* VersionMaster() const { return FVersionMaster.get(); }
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

  // ---- engine operations ----
  // One update session; the result code (rcError ... rcSelfUpdate).
  virtual int StartProcess();
  // Finds packs: with searchNew, versions newer than the installed one;
  // without it, the pack of the next version of the chain. Until packs can be
  // found this finds nothing.
  virtual void FindPack(bool searchNew);
  // Applies the next pack of the chain. Until packs can be applied this fails.
  virtual void UpdatePack();
  // Extracts the files of a pack matching mask into its temporary folder.
  // Until extraction exists this extracts nothing and returns false.
  virtual bool ExtractFiles(TVxVersionNode* node, const std::string& mask);
  bool PrepareSelfUpdate();
  // Deletes the extraction folder of node, or of every node when null.
  void DeleteTemporaryFiles(TVxVersionNode* node);
  // Final text: 1 error, 2 cancelled, 3 already current, 4 updated.
  std::string BuildFinalText(int kind);
  bool IsSameVersion();
  bool IsServerAtClientVersion();
  // A script command asked for a restart of the system.
  void SetRebootRequired() { FRebootRequired = true; }
  IVxUndoJournal* UndoScript() const { return FUndoScript.get(); }

 protected:
  void WireMasters();
  void RefuseWhileRunning(const char* setter, const std::string& message) const;
  void CheckCollaborators() const;
  // Step 6 of the run: result code, lblMsgFin, LastText, CommandToRunOnExit.
  int DecideOutcome();
  // Step 7: extraction folders; a failure shows a warning box.
  void CleanUp();
  // Step 8: FIN record and the log file; a failure shows a warning box.
  void SaveLog(int result);
  std::string LogFileName();
  std::string Var(const std::string& name);
  // The last outcome text; empty while none was set.
  std::string LastText() const;
  void Log(const char* code, const std::string& text);
  void Warn(const std::string& text);

  TSetupFormCommInterface* FSetupForm = nullptr;
  bool FCancelled = false;
  bool FUserNext = false;
  bool FError = false;
  bool FCopyToUpdatePacks = false;
  bool FRebootRequired = false;
  std::unique_ptr<IVxUndoJournal> FUndoScript;
  std::unique_ptr<TVxRunLog> FLog;
  bool FRunning = false;
  std::string FLastPackFolder;
  std::unique_ptr<TVxFileMaster> FFileMaster;
  std::unique_ptr<TVxVersionMaster> FVersionMaster;
  std::unique_ptr<TVxValidatorMaster> FValidatorMaster;
  // The HTTP and FTP masters join here with the Internet transfer.
  IVxApplication* FMyApplication = nullptr;
  std::function<void(TVxValidatorMaster&)> FVariableListViewer;
};

}  // namespace vx
