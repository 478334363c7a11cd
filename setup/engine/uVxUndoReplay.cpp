// Undoing the pack being applied: the journal runs back, last change first,
// through the script dispatcher in undo mode (each command undoes its own
// entries), so the installation ends as it was before the pack; then the
// backups are thrown away.
#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

std::string UndoFailedText(const std::string& reason) {
  return "La actualización no se ha podido deshacer correctamente.\rError: " + reason;
}

}  // namespace

void TVxScriptRunner::EmptyUndoData() {
  if (IVxUndoJournal* journal = ctx_.journal()) journal->Clear();
  const std::string folder =
      TVxValidatorMaster::PonerBarra(ctx_.validator().GetVariable(kVarUpdateUndoPath, true));
  // Only inside a named undo folder: never the working folder or the root.
  if (folder.empty() || folder == "/") return;
  try {
    ctx_.fileMaster().DeleteDirectory(folder + "*", true, false, nullptr, true);
  } catch (...) {
    // Backups that stay behind harm nothing; the next pack takes new names.
  }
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
    const int count = journal ? journal->Count() : 0;
    TScriptResult result = TScriptResult::Done;
    // Last change first: a file replaced twice gets its first backup back last,
    // and a file deleted and then copied anew is removed before it is restored.
    for (int i = count - 1; i >= 0 && result == TScriptResult::Done; --i) {
      result =
          DispatchScriptLine(journal->GetCommand(i) + " = " + journal->GetParams(i), nullptr, true);
      SetProgress((count - i) * 100 / count);
    }

    const bool undone = result == TScriptResult::Done;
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
