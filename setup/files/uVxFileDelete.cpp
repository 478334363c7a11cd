// Deletion of folder trees with backup (DeleteDirectory) and the counting of
// files and bytes that sizes its progress (CountFiles).
#include <algorithm>
#include <optional>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxApplication.h"
#include "core/uVxProgress.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

struct TVxFileMaster::TDeleteRun {
  IVxUndoJournal* journal = nullptr;
  bool recursive = false;
  bool showProgress = false;
  bool totalKnown = false;
  int64_t total = 0;  // bytes to save (with a journal) or entries to handle
  int64_t done = 0;   // bytes saved so far
  int64_t handled = 0;
  int64_t removed = 0;  // files and folders deleted so far
};

int64_t TVxFileMaster::CountFiles(const std::string& pathWithMask, bool recursive,
                                  const std::string& mirror, bool countBytes, bool countFolders) {
  std::string folder, mask;
  SplitPathMask(Trim(pathWithMask), folder, mask);
  if (folder.empty()) return 0;
  const std::string mirrorFolder = TVxValidatorMaster::PonerBarra(mirror);
  // Sizes only guide the progress: one look at each entry, never a mask.
  auto bytes = [](const FileAttrs& attrs) {
    return attrs.exists && !attrs.isDirectory ? attrs.size : int64_t{0};
  };
  int64_t count = countFolders ? 1 : 0;
  // The mirror's names are found without case, as the copy finds its targets.
  std::optional<TVxFolderNames> mirrorNames;
  auto mirrored = [&](const std::string& name) {
    if (!mirrorNames) mirrorNames.emplace(mirrorFolder);
    const std::vector<std::string>& found = mirrorNames->Matches(name);
    return mirrorFolder + (found.empty() ? name : found.front());
  };
  // Files are counted from one look at each entry; only a folder that holds
  // folders is walked as ListEntries sees it (links to folders are not followed).
  bool holdsFolders = false;
  for (const std::string& name : Platform().ListFolder(folder)) {
    const FileAttrs attrs = Platform().Stat(folder + name);
    if (attrs.isDirectory) {
      holdsFolders = true;
    } else if (MatchesMask(name, mask)) {
      if (!countBytes)
        ++count;
      else
        count += bytes(attrs) + (mirrorFolder.empty() ? 0 : bytes(Platform().Stat(mirrored(name))));
    }
  }
  if (!holdsFolders) return count;
  for (const TVxFolderEntry& entry : ListEntries(folder)) {
    if (entry.isFolder && recursive) {
      count += CountFiles(folder + entry.name + "/" + mask, true,
                          mirrorFolder.empty() ? "" : mirrored(entry.name) + "/", countBytes,
                          countFolders);
    } else if ((entry.isFolder || entry.isFolderLink) && countFolders && !countBytes) {
      ++count;
    }
  }
  return count;
}

bool TVxFileMaster::DeleteFolderTree(const std::string& folder, const std::string& mask,
                                     bool removeFolder, TDeleteRun& run) {
  TVxValidatorMaster& validator = Validator();
  auto handled = [&] {
    ++run.handled;
    if (!run.journal && run.showProgress && run.totalKnown && comm_)
      comm_->SetProgress(std::min(100, TVxValidatorMaster::Percent(run.total, run.handled)));
    if (app_) app_->ProcessMessages();
  };
  auto remove = [&](const std::string& path) {
    // A saved file goes once its journal entry is on the disk.
    if (run.journal) DeleteLater(path, run.journal);
    // A file that is already gone is fine; one that stays is a failure.
    else if (validator.Eliminar(path) == -1)
      Raise("No se pudo eliminar el archivo \"" + path + "\".");
    ++run.removed;
    handled();
  };
  const int64_t removedBefore = run.removed;
  bool subfoldersRemoved = true;
  for (const TVxFolderEntry& entry : ListEntries(folder)) {
    const std::string path = folder + entry.name;
    if (entry.isFolderLink) {
      // A link to a folder is removed itself; what it points to is never touched.
      if (run.recursive) remove(path);
    } else if (entry.isFolder) {
      if (run.recursive && !DeleteFolderTree(path + "/", mask, true, run))
        subfoldersRemoved = false;
    } else if (MatchesMask(entry.name, mask)) {
      if (run.journal) {
        int64_t ownTotal = 0, ownDone = -1;
        const bool shared = run.showProgress && run.totalKnown;
        if (VxCopyFile(path, "", false, false, false, run.journal, shared ? run.total : ownTotal,
                       shared ? run.done : ownDone) != TVxCopyResult::Done)
          Raise(LastText());
      }
      remove(path);
    }
  }
  if (!removeFolder || !subfoldersRemoved) return false;
  // With a journal only a folder that this deletion emptied goes: its undo
  // brings the folder back with the files, while a folder that was empty
  // already could not come back.
  if (run.journal && run.removed == removedBefore) return false;
  if (run.journal && !FlushChanges(run.journal)) Raise(LastText());
  const bool removed = validator.EliminarDirectorio(folder) == 0;
  if (removed) {
    ++run.removed;
    handled();
  }
  return removed;
}

bool TVxFileMaster::DeleteDirectory(const std::string& pathWithMask, bool showProgress,
                                    bool removeFolder, IVxUndoJournal* journal, bool recursive) {
  const std::string path = Trim(pathWithMask);
  if (path.empty()) Raise("No se indicó el directorio a eliminar.");
  std::string folder, mask;
  SplitPathMask(path, folder, mask);
  // A bare mask names no folder: never fall back to the working folder.
  if (folder.empty()) Raise("No se indicó el directorio a eliminar.");
  Validator();
  TDeleteRun run{journal, recursive, showProgress};
  if (showProgress && comm_) {
    comm_->ShowStatus("Analizando...");
    comm_->SetMode(pmProgress);
    // With a journal the progress is the share of bytes saved; otherwise the
    // share of entries (files and folders) handled.
    run.total = CountFiles(path, recursive, "", journal != nullptr, journal == nullptr);
    if (!removeFolder && !journal) --run.total;
    run.totalKnown = true;
  }
  ShowStatus("Eliminando...");
  const bool removed = DeleteFolderTree(folder, mask, removeFolder, run);
  if (journal && !FlushChanges(journal)) Raise(LastText());
  ShowStatus("Eliminados.");
  return removed;
}

}  // namespace vx
