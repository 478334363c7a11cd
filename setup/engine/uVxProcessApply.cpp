// Applying a pack: extraction, the program lock and the database check when
// this run updates the server side, the script, the database update, and then
// either the version marked applied or everything the script did undone.
#include "common/VxError.h"
#include "common/VxPaths.h"
#include "common/VxText.h"
#include "common/VxValues.h"
#include "common/VxVersions.h"
#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

// Appended to the failure text in RunScript when its undo fails; kNotUndoneOnError is the
// counterpart for a raised error.
const char* const kNotUndone =
    "\rLos cambios que se habian aplicado no se han podido deshacer, es posbile que el programa "
    "no funcione correctamente.\rLlame al servicio técnico.";
const char* const kNotUndoneOnError =
    "\rLos cambios que se habian aplicado no se han podido deshacer, es posbile que la "
    "aplicación no funcione correctamente.\rLlame al servicio técnico.";

// Marks the pack being applied for the script runner, whatever the way out.
struct TApplyingPack {
  // Bound to applyingPack_ and cleared in the destructor, so a return, an early exit or a raise
  // all clear it.
  bool& applying;
  explicit TApplyingPack(bool& flag) : applying(flag) { applying = true; }
  ~TApplyingPack() { applying = false; }
};

}  // namespace

bool TVxProcessMaster::ExtractFiles(TVxVersionNode* node, const std::string& mask) {
  // The password is set before every extraction; success means ExtractFiles returned exactly 1.
  fileMaster().SetPackPassword(settings_.PackPassword);
  return fileMaster().ExtractFiles(node, mask, false) == 1;
}

bool TVxProcessMaster::UndoCurrentUpdate() { return scriptRunner_->UndoCurrentUpdate(); }

std::unique_ptr<IVxHandle> TVxProcessMaster::LockProgram(const std::string& semfile) {
  constexpr int kTries = 5;
  constexpr int kPauseMs = 350;
  // Up to 5 tries with a 350 ms pause after each failure, about 1.75 s in the worst case; null
  // when every try fails.
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (std::unique_ptr<IVxHandle> lock = Platform().TryLockFile(semfile)) return lock;
    Platform().Sleep(kPauseMs);
  }
  return nullptr;
}

void TVxProcessMaster::UpdatePack() {
  // Applies the first node FindFirstNodeUpdateAplicado finds; it returns quietly when a
  // self-update is required or no node is found. LastText is cleared first, so any error text
  // belongs to this pack.
  Named("UpdatePack", [&] {
    if (!FValidatorMaster) Raise("ValidatorMaster no disponible.");
    if (!FMyApplication) Raise("MyApplication no disponible.");
    if (!FSetupForm) Raise("SetupForm no disponible.");
    if (FVersionMaster->IsAutoUpdateRequired()) return;
    SetVariable(kVarLastText, "");
    TVxVersionNode* node = FVersionMaster->FindFirstNodeUpdateAplicado(false);
    if (!node) return;
    const std::string version = node->Version;
    SetTitle("\rEl programa de actualización está aplicando la actualización " + version + ".");
    // When this run would update the server side, a cancellation that came before ends it without
    // an error.
    if (IsServerAtClientVersion() && FCancelled) return;
    if (!node->Extracted && !ExtractFiles(node, "*")) {
      if (FCancelled) return;
      FError = true;
      SetVariable(kVarLastText,
                  "No se han podido extraer los archivos de la actualización " + version +
                      ".\rCompruebe si tiene suficiente espacio disponible en disco.");
      return;
    }
    if (RunScript(node) != 1 && !FCancelled) {
      FError = true;
      // A generic message is set only when the script left no more specific text.
      if (LastText().empty())
        SetVariable(kVarLastText,
                    "Ha ocurrido un error al aplicar la actualización " + version + ".");
    }
  });
}

// Step 4 of RunScript: 1 to go on, -2 (with LastText) to stop before any change.
int TVxProcessMaster::LockAndCheckDatabase(std::unique_ptr<IVxHandle>& lock) {
  // Server and client at the same version means this pack moves the server side too.
  packUpdatesServer_ = IsServerAtClientVersion();
  if (!packUpdatesServer_) return 1;
  // The lock is taken only when the IsGlobal variable is false. It is held through the caller's
  // handle, so it lasts until RunScript releases it.
  if (!BooleanString(FValidatorMaster->GetVariable(kVarIsGlobal, true))) {
    ShowStatus("Bloqueando programa...");
    lock = LockProgram(Var(kVarSemFile));
    if (!lock) {
      ShowStatus("No se puede bloquear.");
      SetVariable(kVarLastText,
                  "La actualización requiere bloquear el programa para todos los usuarios, si "
                  "embargo no se pudo bloquear porque hay como mínimo un programa en ejecución.");
      return -2;
    }
  }
  if (!Trim(FValidatorMaster->GetVariable(kVarAppDb, true)).empty()) {
    const std::string dbVersion = FFileMaster->GetDatabaseVersion();
    // An empty database version counts as unreadable.
    bool readable = !dbVersion.empty();
    if (readable && !VersionIgual(dbVersion, Var(kVarServerVer))) {
      // Another workstation moved the database on: this run leaves the
      // server side alone from here on.
      try {
        // A database at another version is added as pending unless it is already known. On success
        // the run follows it: the lock is released and the server side is left alone. On failure
        // the run stops with -2.
        if (!FVersionMaster->GetVersionNode(dbVersion))
          readable = FVersionMaster->AddPendingVersion(dbVersion, false);
      } catch (...) {
        readable = false;
      }
      if (readable) {
        SetVariable(kVarServerVer, FormatVersion(dbVersion));
        ShowStatus("El programa no se bloqueará, la versión de la base de datos ha cambiado.");
        lock.reset();
        packUpdatesServer_ = false;
      }
    }
    if (!readable) {
      lock.reset();
      ShowStatus("Error al comprobar versión de BD.");
      SetVariable(kVarLastText,
                  "La actualización no puede continuar. Se produjo un error al comprobar la base "
                  "de datos.");
      return -2;
    }
  }
  if (lock) ShowStatus("Bloqueado.");
  return 1;
}

// Step 7 of RunScript: the database follows the program files.
void TVxProcessMaster::UpdateDatabaseAfterScript(TVxVersionNode* node, int& result) {
  // Skipped when the script failed or was cancelled, when this run does not update the server
  // side, or when no database is configured.
  if (result != 1 || !packUpdatesServer_ ||
      Trim(FValidatorMaster->GetVariable(kVarAppDb, true)).empty())
    return;
  ShowAction("Actualizando base de datos...", akProcess);
  SetProgress(0);
  ShowStatus("Actualizando...");
  const int updated = node->NewUpdateDLL ? FFileMaster->UpdateDatabase(node->Version)
                                         : FFileMaster->UpdateDatabase();
  if (updated == 1) {
    ShowStatus("Actualizada.");
    SetVariable(kVarServerVer, FormatVersion(node->Version));
  } else {
    SetVariable(kVarLastText, "Se ha ocurrido un error mientras se actualizaba la base de datos.");
    ShowStatus(LastText());
    // -2 makes RunScript undo what the script changed.
    result = -2;
  }
  SetProgress(100);
}

// Steps 11 and 12: the backups go, with Cancel locked meanwhile.
void TVxProcessMaster::FinishPack(const std::string& version, bool applied) {
  // Cancel is saved, disabled and cleared while the backups go, so the flag cannot stop
  // EmptyUndoData; it is restored afterwards.
  const bool cancelled = FCancelled;
  FSetupForm->EnableCancel(false);
  FCancelled = false;
  ShowAction("Eliminando los archivos de copia de seguridad...", akDelete);
  SetProgress(0);
  scriptRunner_->EmptyUndoData();
  SetProgress(100);
  if (applied) {
    SetVariable(kVarLastText, "Actualización " + version + " aplicada correctamente.");
    ShowStatus(LastText());
  }
  FCancelled = cancelled;
  FSetupForm->EnableCancel(true);
}

int TVxProcessMaster::RunScript(TVxVersionNode* node) {
  if (!node) Raise("RunScript: VersionNode no disponible.");
  // A node that is not loaded, not extracted or already applied gives -2 with nothing changed.
  if (!node->Loaded || !node->Extracted || node->Applied) return -2;
  const std::string version = node->Version;
  std::unique_ptr<IVxHandle> lock;
  TApplyingPack applying(applyingPack_);
  try {
    // The journal is emptied before every pack.
    FUndoScript->Clear();
    ShowAction("Aplicando actualización " + version + "...", akProcess);
    SetProgress(0);
    ShowStatus("Iniciando...");
    SetMode(pmProgress);
    // Set before the lock check and the journal, so script lines and undo programs resolve to this
    // pack's folder.
    SetVariable(kVarUpdateTempPath, PonerBarra(node->TempFolder));
    // Stopping here comes before BeginJournal, so there is nothing to undo.
    if (LockAndCheckDatabase(lock) != 1) return -2;
    BeginJournal(version);

    int result = 1;
    for (const std::string& line : node->Script) {
      // The first line that does not return 1 stops the script.
      result = static_cast<int>(scriptRunner_->DispatchScriptLine(line, node, false));
      if (result != 1) break;
    }
    // A cancellation gives -1 even when every line succeeded.
    if (FCancelled) result = -1;
    UpdateDatabaseAfterScript(node, result);
    // The journal is committed only after the database step also succeeded.
    if (result == 1) CommitJournal();
    lock.reset();

    if (result == 1) {
      node->Applied = true;
      const std::string reached = FormatVersion(version);
      SetVariable(kVarClientVer, reached);
      // The server side moved with the client when this run updated it.
      if (packUpdatesServer_) SetVariable(kVarServerVer, reached);
      FinishPack(version, true);
      return result;
    }
    // The new text wraps the previous LastText.
    SetVariable(kVarLastText, "La actualización " + version +
                                  " no se ha podido aplicar correctamente.\rError: " + LastText());
    const std::string failure = LastText();
    // When the undo fails, FinishPack is skipped, so the backups stay behind.
    if (!UndoCurrentUpdate()) {
      // Why the pack failed, then what its undo left behind; the undo has
      // already shown its own outcome.
      SetVariable(kVarLastText, failure + "\r" + LastText() + kNotUndone);
      return result;
    }
    FinishPack(version, false);
    // Puts the failure text back over whatever the undo left in LastText.
    SetVariable(kVarLastText, failure);
    return result;
  } catch (...) {
    // Captured before the undo runs, so the raise at the end reports the original error.
    const std::string message = ErrorText(std::current_exception());
    lock.reset();
    bool undone = false;
    try {
      // An undo that raises counts as not undone.
      undone = UndoCurrentUpdate();
    } catch (...) {
      undone = false;
    }
    if (!undone) {
      SetVariable(kVarLastText, LastText() + kNotUndoneOnError);
      // The undo has shown its own outcome; only the warning is added.
      ShowStatus(Trim(kNotUndoneOnError));
    }
    // Every path through this handler raises again, with the message prefixed.
    Raise("RunScript: " + message);
  }
}

}  // namespace vx
