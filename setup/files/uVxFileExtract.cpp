// Extraction of an update pack: the password-protected archive is tested and
// extracted into the pack's own working folder below the temporary folder,
// with progress, cancel and the outcome texts the user reads.
#include <memory>

#include "common/VxError.h"
#include "common/VxPaths.h"
#include "common/VxText.h"
#include "common/VxZip.h"
#include "core/uVxApplication.h"
#include "core/uVxProgress.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "platform/VxFileHelpers.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

// A file name alone: no folder part, not "." or "..", so that the working
// folder named after it stays directly below the base folder.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

// Everything one archive run shares with the component's events.
struct TArchiveRun {
  IVxProgress* comm = nullptr;
  IVxApplication* app = nullptr;
  bool checkMode = false;
  bool firstStatus = true;
  int lastPercent = 0;
  bool abortSent = false;
  bool onlyFoldersSkipped = true;
  int zipResult = 0;  // the component's number when the run failed
};

bool Cancelled(const TArchiveRun& run) { return run.comm && run.comm->IsCancelled(); }

// Tests (test) or extracts the entries selected by mask. 1, 0 or -2.
int RunArchive(TArchiveRun& run, const std::string& archive, const std::string& folder,
               const std::string& password, bool test, const std::string& mask) {
  try {
    auto zip = std::make_unique<TVxZip>();
    zip->ZipFilename = archive;
    zip->UnzipToFolder = folder;
    zip->BasePath.clear();
    zip->EncryptionPassword = password;
    zip->PreservePaths = true;
    zip->UseTempFile = true;
    zip->ProcessSubfolders = true;
    zip->SkipIfExisting = false;
    // Packs are written for a file system without case.
    zip->FoldersWithoutCase = true;
    zip->FilesToProcess = {mask};
    run.onlyFoldersSkipped = true;
    TVxZip& z = *zip;
    z.OnGlobalStatus = [&run, &z](int percent) {
      if (run.firstStatus && run.comm) {
        run.comm->ShowStatus(run.checkMode ? "Comprobando..." : "Extrayendo...");
        run.firstStatus = false;
      }
      if (percent != run.lastPercent) {
        run.lastPercent = percent;
        if (run.comm) run.comm->SetProgress(percent);
      }
      if (run.app) run.app->ProcessMessages();
      if (Cancelled(run) && !run.abortSent) {
        z.Abort = true;
        run.abortSent = true;
      }
    };
    z.OnProcessCompleted = [&run] {
      if (run.comm) run.comm->SetProgress(100);
    };
    z.OnSkippingFile = [&run](const std::string& name, int reason) {
      if (!(reason == kZipSkipFolderEntry && !name.empty() && name.back() == '/'))
        run.onlyFoldersSkipped = false;
    };
    z.OnWarning = [](const std::string&, const std::string&) {};

    int code = test ? z.Test() : z.Unzip();
    if (code == kZipSkipped && run.onlyFoldersSkipped) code = kZipOk;
    if (code == kZipWarnings) code = kZipOk;  // warnings are tolerated
    if (code == kZipOk) return 1;
    run.zipResult = code;
    // The component's reason goes to the run log only (it never names the password).
    if (run.comm) run.comm->WriteLog("Zip " + std::to_string(code) + ": " + z.LastErrorText());
    return Cancelled(run) ? -2 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::string TVxFileMaster::ExtractBaseFolder() {
  const std::string temp = Trim(Platform().TempFolder());
  return temp.empty() ? std::string("/tmp/") : PonerBarra(temp);
}

bool TVxFileMaster::IsInsideExtractBase(const std::string& folder) {
  const std::string f = PonerBarra(Trim(folder));
  if (f.size() < 2 || f[0] != '/') return false;
  for (size_t start = 1; start < f.size();) {
    const size_t end = f.find('/', start);
    const std::string part = f.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  // Compared once links are resolved: a link planted where a working folder
  // should be never leads a delete elsewhere.
  const std::string base = PonerBarra(Platform().LongPath(ExtractBaseFolder()));
  const std::string resolved = PonerBarra(Platform().LongPath(f));
  return resolved.size() > base.size() && resolved.compare(0, base.size(), base) == 0;
}

std::string TVxFileMaster::FindFileNoCase(const std::string& folder, const std::string& name) {
  const std::string f = PonerBarra(folder);
  if (f.empty()) return "";
  for (const std::string& entry : Platform().ListFolder(f))
    if (SameText(entry, name) && !Platform().Stat(f + entry).isDirectory) return f + entry;
  return "";
}

int TVxFileMaster::ExtractFiles(TVxVersionNode* node, const std::string& mask, bool simpleMode) {
  TVxValidatorMaster& v = Validator();
  if (!node) Raise("VersionNode no disponible.");
  int result = 0;
  lastArchiveResult_ = 0;
  try {
    if (Trim(node->PackFolder).empty() || Trim(node->PackFileName).empty())
      Raise("VersionNode no tiene suficiente información.");
    SetLastText("TVxFileMaster.ExtractFiles");
    const std::string packFolder = Trim(ReplaceAllNoCase(node->PackFolder, kCopyMarker, ""));
    const std::string archive = PonerBarra(packFolder) + Trim(node->PackFileName);
    if (Trim(node->TempFolder).empty()) {
      const std::string name = Trim(node->PackFileName);
      if (!IsPlainFileName(name))
        Raise("El nombre del archivo de actualización (" + name + ") no es válido.");
      node->TempFolder = ExtractBaseFolder() + name + "/";
    }
    const std::string folder = PonerBarra(Trim(node->TempFolder));
    const bool checkMode = mask.find('*') == std::string::npos;

    TArchiveRun run{comm_, app_, checkMode};
    if (comm_) {
      std::string action;
      if (simpleMode)
        action = "Extrayendo los archivos de la actualización de " +
                 v.GetVariable(node->AppCode + "Name", true) + "...";
      else if (!checkMode)
        action = "Extrayendo los archivos de la actualización " + node->Version + "...";
      else
        action = "Comprobando el archivo de actualización de la versión " + node->Version + "...";
      comm_->ShowAction(action, akExtract);
      comm_->SetProgress(0);
      comm_->ShowStatus("Analizando...");
      comm_->SetMode(pmProgress);
    }

    // Whatever an earlier, unfinished extraction left in the working folder
    // goes first, so that only this pack's files are there to be installed.
    if (!checkMode && !node->Extracted && ExisteDirectorio(folder) && IsInsideExtractBase(folder))
      DeleteDirectory(folder + "*", false, false, nullptr, true);
    if (!EnsureFolder(folder)) Raise("No se puede crear la carpeta de destino.");

    if (checkMode) {
      result = RunArchive(run, archive, folder, packPassword_, true, "*");
      if (result == 1) result = RunArchive(run, archive, folder, packPassword_, false, mask);
    } else {
      result = RunArchive(run, archive, folder, packPassword_, false, mask);
    }

    lastArchiveResult_ = result == 1 ? 0 : run.zipResult;
    if (result == 1 && checkMode)
      SetLastText("Comprobado.");
    else if (result == 1)
      SetLastText("Extraídos.");
    else if (result == 0 && checkMode)
      SetLastText("No se pudo comprobar el archivo de actualización.");
    else if (result == 0)
      SetLastText("No se pudieron extraer todos los archivos.");
    else
      SetLastText("Valor de retorno desconocido.");
    if (result == 1 && !checkMode) node->Extracted = true;
    ShowStatus(LastText());
  } catch (...) {
    const std::string message = ErrorText(std::current_exception());
    SetLastText(message);
    ShowStatus("Se produjo un error al extraer los archvios.");
    ShowStatus(message);
  }
  return result;
}

}  // namespace vx
