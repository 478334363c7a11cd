// Local pack discovery: finds, in a folder and below it, the pack of one
// version or the newest pack above the installed version, and writes what it
// found (as the name is spelt on disk) back into the version node.
#include "common/VxError.h"
#include "common/VxPaths.h"
#include "common/VxText.h"
#include "common/VxVersions.h"
#include "core/uVxApplication.h"
#include "core/uVxProgress.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

// One search through a folder tree for a name or a mask.
class TPackSearch {
 public:
  TPackSearch(TVxValidatorMaster& v, IVxProgress* comm, IVxApplication* app,
              const std::string& name, bool newest)
      : v_(v), comm_(comm), app_(app), name_(Trim(name)), newest_(newest) {}

  // The full path of the pack, or "" (also when the user cancelled).
  std::string Search(const std::string& folder) {
    const std::vector<TVxFolderEntry> entries = ListEntries(folder);
    // Files directly in the folder win over files in its subfolders.
    std::string best, bestVersion;
    std::string installed = v_.GetVariable(kVarServerVer, true);
    for (const TVxFolderEntry& entry : entries) {
      if (!Step()) return "";
      if (entry.isFolder || entry.isFolderLink || !MatchesMask(entry.name, name_)) continue;
      if (!newest_) {
        if (SameText(Trim(entry.name), name_)) return folder + entry.name;
        continue;
      }
      Consider(entry.name, folder + entry.name, installed, best, bestVersion);
    }
    if (!best.empty()) return best;

    installed = v_.GetVariable(kVarServerVer, true);
    // Links to folders are not followed, so the walk always ends.
    for (const TVxFolderEntry& entry : entries) {
      if (!Step()) return "";
      if (!entry.isFolder) continue;
      const std::string found = Search(folder + entry.name + "/");
      if (cancelled_) return "";
      if (!found.empty()) Consider(ExtractFileName(found), found, installed, best, bestVersion);
    }
    return best;
  }

 private:
  // One entry further: progress, messages, and the cancel check.
  bool Step() {
    if (cancelled_) return false;
    if (comm_) comm_->SetProgress(-1);
    if (app_) app_->ProcessMessages();
    cancelled_ = comm_ && comm_->IsCancelled();
    return !cancelled_;
  }
  // A pack counts when its name carries a version above the installed one,
  // higher than the best so far (on equal versions the first stays).
  void Consider(const std::string& fileName, const std::string& path, const std::string& installed,
                std::string& best, std::string& bestVersion) {
    const std::string version = v_.GetPackVersion(fileName);
    if (version.empty() || !VersionMayor(version, installed)) return;
    if (best.empty() || VersionMayor(version, bestVersion)) {
      best = path;
      bestVersion = version;
    }
  }

  TVxValidatorMaster& v_;
  IVxProgress* comm_;
  IVxApplication* app_;
  std::string name_;
  bool newest_;
  bool cancelled_ = false;
};

}  // namespace

int TVxFileMaster::GetVersion(TVxVersionNode* node) {
  TVxValidatorMaster& v = Validator();
  if (!node) Raise("VersionNode no disponible.");
  int result = -3;
  try {
    SetLastText("TVxFileMaster.GetVersion");
    const std::string wanted = Trim(node->Version);
    if (comm_) {
      comm_->ShowAction(wanted.empty()
                            ? std::string("Buscando versiones nuevas en unidad o carpeta...")
                            : "Obteniendo información sobre la versión " + wanted + "...",
                        akSearch);
      comm_->SetProgress(0);
      comm_->ShowStatus("Buscando...");
      comm_->SetMode(pmProgress);
    }
    std::string name;
    if (wanted.empty()) {
      name = v.GetVariable(kVarAppCode) + "*.zip";
    } else {
      name = Trim(node->PackFileName);
      if (name.empty()) name = node->PackFileName = v.GetPackFileName(wanted);
    }
    const bool marked = ContainsNoCase(node->PackFolder, kCopyMarker);
    const std::string folder = Trim(ReplaceAllNoCase(node->PackFolder, kCopyMarker, ""));
    std::string found;
    if (!folder.empty())
      found = TPackSearch(v, comm_, app_, name, wanted.empty()).Search(PonerBarra(folder));
    if (comm_) comm_->SetProgress(100);

    if (!found.empty()) {
      result = 1;
      node->PackFileName = ExtractFileName(found);
      node->PackFolder = (marked ? std::string(kCopyMarker) : "") + ExtractFilePath(found);
      if (wanted.empty()) {
        node->Version = v.GetPackVersion(node->PackFileName);
        SetLastText("Versión nueva encontrada " + node->Version + ".");
      } else {
        SetLastText("Versión encontrada " + node->Version + ".");
      }
    } else if (comm_ && comm_->IsCancelled()) {
      result = -2;
    } else if (!wanted.empty()) {
      SetLastText("No se ha econtrado la versión " + node->Version);
      result = -3;
    } else {
      SetLastText("No se han econtrado versiones nuevas.");
      result = -1;
    }
    ShowStatus(LastText());
  } catch (...) {
    const std::string message = ErrorText(std::current_exception());
    SetLastText(message);
    ShowStatus("Se produjo un error en la búsqueda.");
    ShowStatus(message);
    result = -3;
  }
  return result;
}

}  // namespace vx
