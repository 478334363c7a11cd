// The file master: copy with backup and journal, deletion of folder trees with
// backup, the version test for overwrites, component registration and the
// database update hook of a pack. Every file access goes through Platform().
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/uVxUndoJournal.h"

namespace vx {

struct FileAttrs;
class TVxValidatorMaster;
class TVxVersionNode;
class IVxProgress;
class IVxApplication;

// What a copy with backup (VxCopyFile) and the steps beneath it answer.
enum class TVxCopyResult : int {
  Done = 1,            // copied, restored, or skipped by the rules (LastText says which)
  NotWritten = 0,      // the target (or its folder) could not be written
  SourceMissing = -1,  // the source is missing, a folder, or cannot be opened
  Cancelled = -2,      // the user cancelled during the copy
  BackupFailed = -3,   // the file to replace could not be saved in the undo folder
};

class TVxFileMaster {
 public:
  TVxFileMaster() = default;
  virtual ~TVxFileMaster() = default;

  void SetMyApplication(IVxApplication* app) { app_ = app; }
  void SetValidatorMaster(TVxValidatorMaster* validator) { validator_ = validator; }
  void SetProcessComm(IVxProgress* comm) { comm_ = comm; }

  // Bytes moved per block by the copy (progress is still shown per percent).
  static constexpr int64_t kCopyBlockSize = 1 << 20;

  // Copies source over destination. With a journal, a file it replaces is saved
  // in the undo folder first and journaled as COPY, a file it adds as DELETE
  // (an empty destination only saves and journals the source, as a deletion
  // does); restore puts a backup back without journal. LastText holds the
  // outcome.
  TVxCopyResult VxCopyFile(const std::string& source, const std::string& destination,
                           bool checkVersion, bool noOverwrite, bool restore,
                           IVxUndoJournal* journal, int64_t& totalBytes, int64_t& bytesDone);
  bool PuedoSobreescribirVersion(const std::string& source, const std::string& target);
  // pathWithMask: folder + "/" + mask (e.g. "/x/y/*"). Returns whether the folder was removed.
  // Symbolic links are removed themselves, never walked through.
  bool DeleteDirectory(const std::string& pathWithMask, bool showProgress, bool removeFolder,
                       IVxUndoJournal* journal, bool recursive);
  int64_t CountFiles(const std::string& pathWithMask, bool recursive, const std::string& mirror,
                     bool countBytes, bool countFolders);

  // ---- changes that wait for their journal ----
  // A script's copy writes a file's new content under TempName(target), in the
  // target's folder, and the deletion of a file is put off too: with a journal
  // on disk they wait (up to kMaxPendingChanges of them) until FlushChanges
  // has synced the journal, then each new content is renamed over its target
  // and each deleted file goes. False, with the reason in LastText, when one
  // fails; what was still waiting is then dropped.
  static constexpr size_t kMaxPendingChanges = 512;
  static std::string TempName(const std::string& path);
  bool FlushChanges(IVxUndoJournal* journal);
  // Drops the changes still waiting (a pack that fails is undone instead).
  void DiscardChanges();
  // Undo of a replaced or deleted file: the backup goes back over target (by
  // rename; by copy when they lie on different file systems). A backup that is
  // gone fails, naming it, unless mayBeDone (the first step of an undo that
  // was interrupted may have been made already) and target is there. LastText
  // holds the outcome.
  bool RestoreBackup(const std::string& backup, const std::string& target, bool mayBeDone);
  // Writes path's new content through TempName and a rename (the file is
  // never half written), keeping its bits and owner; with a journal, after
  // the journal is synced. False when it could not be written.
  bool ReplaceFileContent(const std::string& path, const std::string& content,
                          IVxUndoJournal* journal);

  // ---- component registration ----
  // Loads the library and calls DllRegisterServer / DllUnregisterServer.
  // False when it cannot be loaded or the call fails; a library without the
  // function raises "El archivo no es registrable." (with raiseErrors false
  // any raised failure answers true).
  bool Register(const std::string& file, bool raiseErrors = true);
  bool Unregister(const std::string& file, bool raiseErrors = true);
  static bool IsRegistrable(const std::string& file);

  // ---- database update hook and small file services ----
  // The database version reported by the pack's "UpdateDLL.dll", or "".
  std::string GetDatabaseVersion();
  // 1 success; -1 failure. Without a target version "UpdateBD" gets appdb alone.
  int UpdateDatabase(const std::optional<std::string>& targetVersion = std::nullopt);
  // Writes the version file (CR LF lines); with a journal, the old lines are
  // journaled as "MODVER" before the file changes. Failures raise.
  int WriteVersionFile(const std::string& path, const std::string& firstLine,
                       IVxUndoJournal* journal,
                       const std::optional<std::string>& secondLine = std::nullopt);
  static std::string ChangeExtension(const std::string& path, const std::string& extension);
  bool FileExist(const std::string& path);
  // Path of the pack's database library in the extraction folder ("" when none).
  std::string FindUpdateLibrary();
  // Writes the launcher linkPath + ".desktop" (a freedesktop desktop entry,
  // mode 0755, replaced atomically): Name is the link's file name, Exec the
  // target and the words of args, Path the work folder, Icon the icon file.
  // The link's folders are created when missing (failures ignored); the
  // icon index and the show command have no place in a desktop entry. A file
  // that cannot be written raises.
  void CreateShortcut(const std::string& linkPath, const std::string& target, int iconIndex,
                      const std::string& iconFile, int showCommand,
                      const std::string& workFolder = "", const std::string& args = "");

  // ---- pack discovery and extraction ----
  // Looks in the node's PackFolder (and below it) for the pack of the node's
  // Version, or for the newest pack above ServerVer when Version is empty.
  // 1 found (PackFolder / PackFileName point to it, with the name as spelt on
  // disk), -1 nothing newer, -2 cancelled, -3 not found or failed.
  int GetVersion(TVxVersionNode* node);
  // Tests and extracts the node's pack into its working folder (TempFolder,
  // filled when empty). A mask without "*" first tests the whole archive.
  // 1 success, 0 failure, -2 cancelled; LastText holds the outcome.
  int ExtractFiles(TVxVersionNode* node, const std::string& mask, bool simpleMode = false);
  // The zip component's number of the last ExtractFiles that failed in the
  // archive itself (kZipWrongPassword, kZipDamagedEntry, ...); 0 otherwise.
  int LastArchiveResult() const { return lastArchiveResult_; }
  // The password every pack archive is opened with (never logged).
  void SetPackPassword(const std::string& password) { packPassword_ = password; }
  // The folder that holds the working folders of packs (ends with "/").
  static std::string ExtractBaseFolder();
  // Whether folder lies strictly inside ExtractBaseFolder() once links are
  // resolved: the only place where working folders are deleted.
  static bool IsInsideExtractBase(const std::string& folder);
  // folder + the name of its entry that equals name without case ("" when none).
  static std::string FindFileNoCase(const std::string& folder, const std::string& name);

 protected:
  IVxApplication* app_ = nullptr;
  TVxValidatorMaster* validator_ = nullptr;
  IVxProgress* comm_ = nullptr;

 private:
  struct TCopyOutcome;
  TVxValidatorMaster& Validator();
  void SetLastText(const std::string& text);
  std::string LastText();
  void ShowStatus(const std::string& text);
  // Copies from onto to (created or truncated) and gives it the permission bits
  // 'mode'. Done, NotWritten, SourceMissing (not opened) or Cancelled.
  // targetOpened tells whether the target was opened for writing.
  TVxCopyResult BlockCopy(const std::string& from, const std::string& to, bool quiet,
                          int64_t& total, int64_t& done, uint32_t mode, bool& targetOpened);
  // The same; with newTarget, to must not exist yet (never written over).
  TVxCopyResult BlockCopy(const std::string& from, const std::string& to, bool quiet,
                          int64_t& total, int64_t& done, uint32_t mode, bool& targetOpened,
                          bool newTarget);
  // Saves file (whose attributes are attrs) into the undo folder, with its
  // mode and, where the process may, its owner, and journals it as COPY.
  // Done, Cancelled or BackupFailed.
  TVxCopyResult MakeBackup(const std::string& file, const FileAttrs& attrs, bool restore,
                           IVxUndoJournal* journal, int64_t& total, int64_t& done,
                           std::string* made = nullptr);
  // A script's copy over destination with a journal (see FlushChanges).
  TVxCopyResult ReplaceJournaled(const std::string& source, const FileAttrs& sourceAttrs,
                                 const std::string& destination, const FileAttrs& target,
                                 IVxUndoJournal* journal, int64_t& total, int64_t& done);
  void DeleteLater(const std::string& path, IVxUndoJournal* journal);
  // Gives path the owner of the file it stands for, where the process may.
  static void KeepOwner(const std::string& path, const FileAttrs& of);
  struct TPendingChange {
    std::string from;  // the new content; "" when 'to' is deleted
    std::string to;
    bool registrable = false;
  };
  std::vector<TPendingChange> pending_;
  bool syncUndoFolder_ = false;  // a backup was copied since the last flush
  TVxCopyResult CopyResult(const std::string& source, const std::string& destination,
                           bool checkVersion, bool noOverwrite, bool restore,
                           IVxUndoJournal* journal, int64_t& total, int64_t& done,
                           TCopyOutcome& outcome);
  struct TDeleteRun;
  bool DeleteFolderTree(const std::string& folder, const std::string& mask, bool removeFolder,
                        TDeleteRun& run);
  bool CallRegistration(const std::string& file, const char* function, bool raiseErrors);
  int lastPercent_ = -1;
  bool outOfSpace_ = false;  // the last block copy failed on a full disk
  std::string packPassword_;
  int lastArchiveResult_ = 0;
};

}  // namespace vx
