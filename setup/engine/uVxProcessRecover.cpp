// The journal of the pack being applied, kept on disk, and what the next run
// does with a journal that an interrupted run left behind.
#include <sstream>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxDiskJournal.h"
#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

// The journal's description: program code, version and which side the pack
// changes ("servidor" when this run updated the server side too).
constexpr char kServerSide[] = "servidor";
constexpr char kClientSide[] = "puesto";

struct TJournalPack {
  std::string version;  // the whole description when it names none
  bool serverSide = false;
};

TJournalPack ReadDescription(const std::string& description) {
  std::istringstream words(description);
  std::string code, version, side;
  words >> code >> version >> side;
  return {version.empty() ? description : version, side == kServerSide};
}

}  // namespace

std::string TVxProcessMaster::JournalPath() const {
  const std::string undo =
      PonerBarra(Trim(FValidatorMaster->GetVariable(kVarUpdateUndoPath, true)));
  return undo.empty() || undo == "/" ? std::string() : undo + TVxDiskJournal::kFileName;
}

void TVxProcessMaster::BeginJournal(const std::string& version) {
  const std::string path = JournalPath();
  if (path.empty()) {
    FUndoScript = std::make_unique<TVxUndoScript>();
    return;
  }
  if (!EnsureFolder(ExtractFilePath(path)))
    Raise("No se puede crear la carpeta \"" + ExtractFilePath(path) + "\".");
  auto journal = std::make_unique<TVxDiskJournal>(path);
  journal->Begin(Trim(Var(kVarAppCode)) + " " + version + " " +
                 (packUpdatesServer_ ? kServerSide : kClientSide));
  // The pack's undo programs may lie in its working folder.
  journal->AddVariable(kVarUpdateTempPath, Var(kVarUpdateTempPath));
  if (!journal->Sync())
    Raise("No se puede escribir el diario de la actualización \"" + path + "\".");
  FUndoScript = std::move(journal);
}

void TVxProcessMaster::CommitJournal() {
  // What the pack wrote reaches the disk before the journal says it is final.
  for (const char* folder : {kVarClientDir, kVarServerDir}) {
    const std::string path = Trim(FValidatorMaster->GetVariable(folder, true));
    if (!path.empty()) Platform().SyncFileSystem(path);
  }
  // A journal that cannot take its last record goes at once: a later run must
  // never undo a pack whose database step is done.
  if (!FUndoScript->Commit()) FUndoScript->Clear();
}

int TVxProcessMaster::RecoverInterruptedUpdate() {
  const std::string path = JournalPath();
  if (path.empty() || !Platform().Stat(path).exists) return 0;
  auto journal = std::make_unique<TVxDiskJournal>(path);
  try {
    if (!journal->Load()) {
      // Not even its first record was written: nothing had changed yet.
      Log("LOG", "Diario de actualización vacío o ilegible eliminado: " + path);
      Platform().DeleteFile(path);
      return 0;
    }
  } catch (...) {
    SetVariable(kVarLastText,
                "No se puede leer el diario de una actualización interrumpida \"" + path + "\".");
    return -1;
  }
  const std::string description = journal->Description();
  Log("LOG", "Actualización interrumpida encontrada (" + description + "): " + path);
  if (journal->TornBytes() > 0)
    Log("LOG", "Se descarta el último registro del diario, incompleto (" +
                   std::to_string(journal->TornBytes()) + " bytes).");
  for (const auto& [name, value] : journal->Variables()) SetVariable(name, value);
  FUndoScript = std::move(journal);
  auto* disk = static_cast<TVxDiskJournal*>(FUndoScript.get());
  // The version is what the user reads.
  const auto [version, serverSide] = ReadDescription(description);
  // A run of the simple modes journals every program of the run together.
  const bool several = version == kSeveralPrograms;
  if (disk->Committed()) {
    // The pack was complete: only its backups are left to delete. The program
    // is at the pack's version now, whatever the start-up parameters said, so
    // that the pack is not applied a second time.
    ShowAction("Terminando una actualización interrumpida...", akProcess);
    scriptRunner_->EmptyUndoData();
    FUndoScript = std::make_unique<TVxUndoScript>();
    if (VersionValida(version) && VersionMayor(version, Var(kVarClientVer))) {
      SetVariable(kVarClientVer, FormatVersion(version));
      if (serverSide) SetVariable(kVarServerVer, FormatVersion(version));
    }
    ShowStatus((several ? std::string("La actualización de los programas")
                        : "La actualización " + version) +
               ", que quedó interrumpida, estaba completa; se han eliminado sus copias de "
               "seguridad.");
    return 1;
  }

  // Server files are put back only with the program locked, as they were written.
  std::unique_ptr<IVxHandle> lock;
  if (serverSide && !BooleanString(FValidatorMaster->GetVariable(kVarIsGlobal, true)) &&
      !Trim(Var(kVarSemFile)).empty()) {
    lock = LockProgram(Var(kVarSemFile));
    if (!lock) {
      SetVariable(kVarLastText,
                  "Hay que deshacer una actualización que quedó interrumpida, pero no se pudo "
                  "bloquear el programa porque hay como mínimo un programa en ejecución. Ciérrelo "
                  "y vuelva a iniciar la actualización.");
      return -1;
    }
  }
  const std::string before = LastText();
  bool undone = false;
  try {
    undone = scriptRunner_->UndoCurrentUpdate();
  } catch (...) {
    undone = false;
  }
  if (!undone) {
    // UndoCurrentUpdate has put the reason (with the file) into LastText.
    Log("LOG", "No se pudo deshacer la actualización interrumpida: " + LastText());
    FUndoScript = std::make_unique<TVxUndoScript>();
    return -1;
  }
  SetVariable(kVarLastText, before);
  FUndoScript = std::make_unique<TVxUndoScript>();
  ShowStatus(several ? std::string("Se ha deshecho la actualización de los programas, que quedó "
                                   "interrumpida: los programas están como antes de ella.")
                     : "Se ha deshecho la actualización " + version +
                           ", que quedó interrumpida: el programa está como antes de ella.");
  return 1;
}

}  // namespace vx
