// Undoing the pack being applied: the journal runs back, last change first,
// through the script dispatcher in undo mode (each command undoes its own
// entries), so the installation ends as it was before the pack; then the
// backups are thrown away.
#include <algorithm>
#include <thread>
#include <vector>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxDiskJournal.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

std::string UndoFailedText(const std::string& reason) {
  return "La actualización no se ha podido deshacer correctamente.\rError: " + reason;
}

}  // namespace

namespace {

// From this many backups on, several threads delete them: freeing a file's
// data waits mostly for the disk, so more deletions at once finish sooner.
constexpr size_t kParallelDeletion = 1024;
constexpr size_t kDeletionThreads = 8;

}  // namespace

void TVxScriptRunner::EmptyUndoData() {
  IVxUndoJournal* journal = ctx_.journal();
  const std::string folder =
      TVxValidatorMaster::PonerBarra(ctx_.validator().GetVariable(kVarUpdateUndoPath, true));
  // Only inside a named undo folder: never the working folder or the root.
  if (!folder.empty() && folder != "/") {
    try {
      // The backups go first and the journal last: a run that stops in
      // between finds the journal and finishes the job.
      std::vector<std::string> names = Platform().ListFolder(folder);
      names.erase(std::remove(names.begin(), names.end(), TVxDiskJournal::kFileName), names.end());
      // Freeing the old files' data is most of the work: a big pack's backups
      // are deleted by several threads. A name that is no file is a folder.
      const size_t threads = names.size() >= kParallelDeletion ? kDeletionThreads : 1;
      std::vector<std::vector<size_t>> left(threads);
      auto deleteShare = [&](size_t share) {
        for (size_t i = share; i < names.size(); i += threads)
          if (!Platform().DeleteFile(folder + names[i])) left[share].push_back(i);
      };
      std::vector<std::thread> helpers;
      for (size_t share = 1; share < threads; ++share) helpers.emplace_back(deleteShare, share);
      deleteShare(0);
      for (std::thread& helper : helpers) helper.join();
      std::vector<size_t> failed;
      for (const std::vector<size_t>& share : left)
        failed.insert(failed.end(), share.begin(), share.end());
      for (size_t i : failed)
        if (Platform().Stat(folder + names[i]).isDirectory)
          ctx_.fileMaster().DeleteDirectory(folder + names[i] + "/*", false, true, nullptr, true);
    } catch (...) {
      // Backups that stay behind harm nothing; the next pack takes new names.
    }
  }
  if (journal) journal->Clear();
}

bool TVxScriptRunner::UndoCurrentUpdate() {
  TProcessMasterCommInterface* comm = ctx_.comm();
  TSetupFormCommInterface* form = ctx_.form();
  const bool cancelRequested = comm && comm->IsCancelled();
  auto giveBackCancel = [&] {
    if (form) form->EnableCancel(true);
    ctx_.SetCancelRequest(cancelRequested);
  };
  try {
    ShowAction("Deshaciendo actualización...", akProcess);
    SetProgress(0);
    ShowStatus("Iniciando...");
    if (form) form->EnableCancel(false);
    ctx_.SetCancelRequest(false);
    SetMode(pmProgress);
    const std::string rememberedText = LastText();

    IVxUndoJournal* journal = ctx_.journal();
    // Changes still waiting for the journal are never made.
    ctx_.fileMaster().DiscardChanges();
    const int count = journal ? journal->Count() : 0;
    TScriptResult result = TScriptResult::Done;
    // Last change first: a file replaced twice gets its first backup back last,
    // and a file deleted and then copied anew is removed before it is restored.
    // Entries an interrupted undo finished already are passed over; each one
    // undone now is marked so (a journal that cannot take the mark stops the
    // undo, so that the next try resumes exactly here).
    firstUndoStep_ = true;
    for (int i = count - 1; i >= 0 && result == TScriptResult::Done; --i) {
      if (journal->IsUndone(i)) continue;
      result =
          DispatchScriptLine(journal->GetCommand(i) + " = " + journal->GetParams(i), nullptr, true);
      firstUndoStep_ = false;
      if (result == TScriptResult::Done) journal->MarkUndone(i);
      SetProgress((count - i) * 100 / count);
    }

    const bool undone = result == TScriptResult::Done;
    if (undone && journal) {
      // Folders the pack made and left empty go too, deepest first, also
      // those no file of the pack reached (an undo that ran before the first
      // file was copied into them).
      std::vector<std::string> folders = journal->CreatedFolders();
      std::sort(folders.begin(), folders.end(),
                [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
      for (const std::string& folder : folders)
        if (TVxValidatorMaster::ExisteDirectorio(folder) && Platform().ListFolder(folder).empty())
          Platform().RemoveFolder(folder);
    }
    if (undone) {
      ShowAction("Eliminando los archivos de copia de seguridad...", akDelete);
      SetProgress(0);
      EmptyUndoData();
      SetProgress(100);
      SetLastText("Actualización deshecha correctamente.");
      ShowStatus(LastText());
      SetLastText(rememberedText);
    } else {
      SetLastText(UndoFailedText(LastText()));
      ShowStatus(LastText());
    }
    giveBackCancel();
    return undone;
  } catch (...) {
    const std::string message = ErrorText(std::current_exception());
    giveBackCancel();
    SetLastText(UndoFailedText(message));
    ShowStatus(LastText());
    Raise("UndoCurrentUpdate: " + message);
  }
}

}  // namespace vx
