// Finding update packs in the normal mode: newer versions (update site or a
// folder the user names), then the pack file of each version of the chain
// (download, the folder where it was seen, the updates folder, the last folder
// chosen, or a new answer of the user), read into the catalogue.
#include <memory>

#include "common/VxError.h"
#include "common/VxPaths.h"
#include "common/VxText.h"
#include "common/VxVersions.h"
#include "common/VxZip.h"
#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "platform/VxFileHelpers.h"
#include "platform/VxPlatform.h"
#include "transfer/uVxFTPMaster.h"
#include "transfer/uVxHTTPMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

constexpr const char* kInternet = "[INTERNET]";
constexpr const char* kAskUser = "[ASKUSER]";
// Passes of one pack search in a row that ask nobody: then the user is asked
// instead. A site that answers without a download already hands the next pass
// to the user; this bound only guards against a loop nobody foresaw.
constexpr int kMaxUnaskedPasses = 20;

std::string WithoutMarker(const std::string& text) {
  return ReplaceAllNoCase(text, kCopyMarker, "");
}

// Why the zip component refused a pack, as a person reads it.
std::string ArchiveFailureText(const std::string& pack, int zipResult,
                               const std::string& fallback) {
  const std::string file = "El archivo de actualización " + pack;
  switch (zipResult) {
    case kZipWrongPassword:
      return file + " tiene otra contraseña.";
    case kZipNotAnArchive:
    case kZipDamagedEntry:
      return file + " está dañado.";
    case kZipArchiveMissing:
      return "No se puede abrir el archivo de actualización " + pack + ".";
    case kZipUnsafeEntry:
      return file + " contiene nombres que salen de su carpeta.";
    case kZipUnsupported:
      return file + " usa un método de compresión o de cifrado no admitido.";
    default:
      return fallback.empty() ? "No se pudo comprobar el archivo de actualización " + pack + "."
                              : fallback;
  }
}

// The path below folder (relative to it) of the first file called name, in
// any case, in a subfolder; "" when there is none.
std::string FindNestedFile(const std::string& folder, const std::string& name, int depth = 0) {
  if (depth > 8) return "";
  const std::string f = PonerBarra(folder);
  for (const std::string& entry : Platform().ListFolder(f)) {
    if (!Platform().Stat(f + entry).isDirectory) continue;
    const std::string here = TVxFileMaster::FindFileNoCase(f + entry, name);
    if (!here.empty()) return entry + "/" + ExtractFileName(here);
    const std::string deeper = FindNestedFile(f + entry, name, depth + 1);
    if (!deeper.empty()) return entry + "/" + deeper;
  }
  return "";
}

}  // namespace

// ---- the Internet side: the update site and the FTP server it names ----

int TVxProcessMaster::QueryNewVersion(TVxVersionNode* node) {
  return FHTTPMaster->GetVersion(node, settings_.UseSSL);
}

int TVxProcessMaster::QueryPackLocation(TVxVersionNode* node) {
  return FHTTPMaster->GetVersion(node, settings_.UseSSL);
}

bool TVxProcessMaster::DownloadPack(TVxVersionNode* node, bool restart) {
  return FFTPMaster->GetVersion(node, restart, false);
}

// ---- the question page and its answers ----

std::string TVxProcessMaster::PreguntarUser(const std::string& version,
                                            const std::string& defaultFolder) {
  return Named("PreguntarUser", [&] {
    const bool withVersion = !Trim(version).empty();
    if (withVersion && !VersionValida(version))
      Raise("La versión " + version + " no es una versión válida.");
    std::string text = Trim(LastText());
    if (!text.empty() && text.back() != '\r') text += "\r";
    if (withVersion) {
      if (text.empty())
        text = "No se puede encontrar el archivo de actualización de la versión " + version + ".\r";
      SetVariable(kVarLblMsgPre,
                  text + "Por favor, seleccione como desea obtener la actualización.");
      SetVariable(kVarChkInternetPre, "Obtener la actualización de Internet.");
      SetVariable(kVarChkDiscoPre, "Obtener la actualización de una unidad o carpeta.");
    } else {
      if (text.empty()) text = "\r";
      SetVariable(kVarLblMsgPre,
                  text + "Por favor, seleccione como desea buscar actualizaciones nuevas.");
      SetVariable(kVarChkInternetPre, "Buscar actualizaciones en Internet.");
      SetVariable(kVarChkDiscoPre, "Buscar actualizaciones en una unidad o carpeta.");
    }
    SetVariable(kVarEdtDiscoPre, defaultFolder);
    questionReason_ = Trim(text);
    SetMode(pmQuestion);
    std::string answer;
    if (WaitForNextOrCancel()) GetResponse(pmQuestion, answer);
    return answer;
  });
}

void TVxProcessMaster::ParsePathResponse(const std::string& answer, std::string& packFolder,
                                         std::string& lastFolder) {
  Named("ParsePathResponse", [&] {
    const bool marked = ContainsNoCase(answer, kCopyMarker);
    const std::string folder = GetBeautifulPath(NormalizePath(Trim(WithoutMarker(answer))));
    lastFolder = folder;
    packFolder = marked ? kCopyMarker + folder : folder;
  });
}

void TVxProcessMaster::ParseFilePathResponse(const std::string& path, std::string& markedPath,
                                             std::string& cleanPath) {
  Named("ParseFilePathResponse", [&] {
    cleanPath = WithoutMarker(path);
    markedPath = ContainsNoCase(path, kCopyMarker) ? kCopyMarker + cleanPath : cleanPath;
  });
}

void TVxProcessMaster::FailUnanswered(const std::string& reason) {
  std::string text = Trim(reason);
  const std::string why = Trim(unansweredWhy_);
  if (!why.empty()) text += (text.empty() ? "" : "\r") + why;
  SetVariable(kVarLastText, text);
  FError = true;
}

bool TVxProcessMaster::AnsweredFolderExists(const std::string& folder) {
  if (ExisteDirectorio(folder)) return true;
  SetVariable(kVarLastText, "La carpeta " + folder + " no existe.");
  ShowStatus(LastText());
  return false;
}

// ---- FindPack ----

void TVxProcessMaster::CheckFindCollaborators() const {
  if (!FValidatorMaster) Raise("ValidatorMaster no disponible.");
  if (!FHTTPMaster) Raise("HTTPMaster no disponible.");
  if (!FFTPMaster) Raise("FTPMaster no disponible.");
  if (!FVersionMaster) Raise("VersionMaster no disponible.");
  if (!FFileMaster) Raise("FileMaster no disponible.");
  if (!FSetupForm) Raise("SetupForm no disponible.");
  if (!FMyApplication) Raise("MyApplication no disponible.");
}

void TVxProcessMaster::FindPack(bool searchNew) {
  Named("FindPack", [&] {
    CheckFindCollaborators();
    if (FCancelled) return;
    if (FLastPackFolder.empty()) FLastPackFolder = Var(kVarUpdatePath);
    SetVariable(kVarLastText, "");
    if (searchNew) SearchNewVersions();
    if (FCancelled) return;
    TVxVersionNode* node = FVersionMaster->FindFirstNodeNotLoaded();
    if (!node) return;
    SetTitle(
        "\rEl programa de actualización está buscando el archivo de actualización de la "
        "versión " +
        node->Version + ".");
    FindChainPack(node);
  });
}

void TVxProcessMaster::SearchNewVersions() {
  SetTitle("\rEl programa de actualización está buscando actualizaciones nuevas.");
  // Only a version above the installed one is new: anything else would be
  // taken for the next pack to apply.
  auto isNew = [&](const TVxVersionNode& n) { return VersionMayor(n.Version, Var(kVarClientVer)); };
  auto node = std::make_unique<TVxVersionNode>();  // discarded unless added
  // The last place searched holds nothing above the installed version.
  bool nothingNewer = false;
  for (;;) {
    const std::string answer = FValidatorMaster->GetVariable(kVarConnection, true) != kInternet
                                   ? PreguntarUser("", FLastPackFolder)
                                   : kInternet;
    if (FCancelled) return;
    if (unanswered_) {
      // A source with nothing newer has answered the search: the program is
      // current. Any other outcome above the question is why the run fails.
      if (!nothingNewer) FailUnanswered(questionReason_);
      return;
    }
    nothingNewer = false;
    node->Version.clear();
    if (answer == kInternet) {
      const int result = QueryNewVersion(node.get());
      if (result == 1 && isNew(*node)) {
        FVersionMaster->AddVersionNode(node.release());
        // The site answered: the packs of the chain are asked of it too.
        SetVariable(kVarConnection, kInternet);
      } else if (result == 1) {
        SetVariable(kVarLastText, "No se han econtrado versiones nuevas.");
      } else if (result == -3) {
        SetVariable(kVarConnection, kAskUser);
        continue;
      }
      return;
    }
    ParsePathResponse(answer, node->PackFolder, FLastPackFolder);
    FCopyToUpdatePacks = node->PackFolder != FLastPackFolder;
    if (!AnsweredFolderExists(FLastPackFolder)) continue;
    node->PackFileName.clear();
    const int result = FFileMaster->GetVersion(node.get());
    if (result == 1 && isNew(*node)) {
      FVersionMaster->AddVersionNode(node.release());
      return;
    }
    if (result == 1) SetVariable(kVarLastText, "No se han econtrado versiones nuevas.");
    if (result == -2) return;
    nothingNewer = result == 1 || result == -1;
    // Nothing newer there (or the search failed): the question comes back
    // with the outcome above it.
  }
}

std::string TVxProcessMaster::SearchPackFolder(TVxVersionNode* node) {
  if (FFileMaster->GetVersion(node) != 1) return "";
  return Trim(node->PackFolder + node->PackFileName);
}

void TVxProcessMaster::FindChainPack(TVxVersionNode* node) {
  bool freshDownload = false;  // a rejected pack is downloaded anew
  int unaskedPasses = 0;
  // Why the last place tried did not give a usable pack; empty when it was
  // simply not there.
  std::string failure;
  for (;;) {
    if (FLastPackFolder.empty()) FLastPackFolder = Var(kVarUpdatePath);
    bool repeat = false;
    bool asked = false;
    std::string found;
    if (Trim(node->PackFileName).empty())
      node->PackFileName = FValidatorMaster->GetPackFileName(node->Version);

    if (node->HasFtpInfo()) {
      // A download lands in a real folder: a copy marker left by a folder
      // answer is no part of a path.
      node->PackFolder = WithoutMarker(node->PackFolder);
      if (Trim(node->PackFolder).empty()) node->PackFolder = Var(kVarUpdatePath);
      if (DownloadPack(node, freshDownload)) {
        found = Trim(node->PackFolder + node->PackFileName);
      } else {
        failure = LastText();
        node->FtpHost.clear();
        SetVariable(kVarConnection, kAskUser);
      }
      freshDownload = false;
    }
    if (FCancelled) return;
    // The folder where it was seen, the updates folder, the last folder chosen.
    if (found.empty() && !Trim(node->PackFolder).empty()) found = SearchPackFolder(node);
    if (FCancelled) return;
    const std::string updatePath = Var(kVarUpdatePath);
    if (found.empty() && !DirectoriosIguales(WithoutMarker(node->PackFolder), updatePath)) {
      node->PackFolder = updatePath;
      found = SearchPackFolder(node);
    }
    if (FCancelled) return;
    if (found.empty() && !DirectoriosIguales(FLastPackFolder, WithoutMarker(node->PackFolder))) {
      node->PackFolder = (FCopyToUpdatePacks ? std::string(kCopyMarker) : "") + FLastPackFolder;
      found = SearchPackFolder(node);
    }
    if (FCancelled) return;

    for (;;) {
      if (found.empty()) {
        if (unaskedPasses >= kMaxUnaskedPasses) SetVariable(kVarConnection, kAskUser);
        std::string answer = kInternet;
        if (FValidatorMaster->GetVariable(kVarConnection, true) != kInternet) {
          answer = PreguntarUser(node->Version, FLastPackFolder);
          asked = true;
        }
        if (FCancelled) return;
        if (unanswered_) {
          FailUnanswered(!failure.empty()
                             ? failure
                             : "No se puede encontrar el archivo de actualización de la versión " +
                                   node->Version + " (" + Trim(node->PackFileName) + ").");
          return;
        }
        if (answer != kInternet) {
          failure.clear();
          ParsePathResponse(answer, node->PackFolder, FLastPackFolder);
          FCopyToUpdatePacks = node->PackFolder != FLastPackFolder;
          if (AnsweredFolderExists(FLastPackFolder))
            found = SearchPackFolder(node);
          else
            failure = LastText();
          if (found.empty()) {
            repeat = true;
            SetVariable(kVarConnection, kAskUser);
          }
        } else {
          repeat = true;
          // Only an answer that names a download keeps the search on the
          // site; "no such version" or a reply without FTP data would be
          // asked again on every pass, so the user is asked instead.
          const bool located = QueryPackLocation(node) == 1 && node->HasFtpInfo();
          failure = located ? "" : LastText();
          SetVariable(kVarConnection, located ? kInternet : kAskUser);
        }
      }
      if (found.empty()) break;

      TakeFoundPack(node, found);
      if (FCancelled) return;
      std::string why;
      const bool loaded = LoadPackInformation(node, why);  // node may be gone now
      if (loaded || FCancelled) return;
      failure = "Error al comprobar la actualización." + (why.empty() ? "" : "\r" + why);
      SetVariable(kVarLastText, failure);
      found.clear();
      freshDownload = true;
      SetVariable(kVarConnection, kAskUser);
    }
    if (!repeat) return;
    unaskedPasses = asked ? 0 : unaskedPasses + 1;
    FMyApplication->ProcessMessages();
  }
}

void TVxProcessMaster::TakeFoundPack(TVxVersionNode* node, const std::string& found) {
  std::string marked, clean;
  ParseFilePathResponse(found, marked, clean);
  const std::string name = ExtractFileName(clean);
  node->PackFileName = name;
  node->PackFolder = ExtractFilePath(clean);
  const std::string updatePath = PonerBarra(Var(kVarUpdatePath));
  // Already in the updates folder: used as it is, with its folder as spelt.
  if (marked == clean || DirectoriosIguales(node->PackFolder, updatePath)) return;
  ShowAction("Copiando archivo de actualización...", akCopy);
  SetProgress(0);
  int64_t total = 0, done = -1;
  if (FFileMaster->VxCopyFile(clean, updatePath + name, false, false, false, nullptr, total,
                              done) == TVxCopyResult::Done)
    node->PackFolder = updatePath;  // otherwise used where it lies
}

bool TVxProcessMaster::LoadPackInformation(TVxVersionNode* node, std::string& why) {
  const std::string pack = Trim(node->PackFileName);
  why.clear();
  try {
    if (!ExtractFiles(node, "Info.ini")) {
      if (!FCancelled)
        why = ArchiveFailureText(pack, FFileMaster->LastArchiveResult(), Trim(LastText()));
      return false;
    }
    // The archive may spell the name in any case; it is read as it lies on disk.
    const std::string ini = TVxFileMaster::FindFileNoCase(node->TempFolder, "Info.ini");
    if (ini.empty()) {
      const std::string nested = FindNestedFile(node->TempFolder, "Info.ini");
      why = "El archivo de actualización " + pack + " no tiene Info.ini en su raíz" +
            (nested.empty() ? std::string(".") : " (lo tiene en " + nested + ").");
      return false;
    }
    // A pack that describes another version than its own would be looked for
    // again and again: it fails its check.
    const TVxVersionNode described(ini, FValidatorMaster.get());
    if (!VersionIgual(described.Version, node->Version)) {
      why = "El Info.ini del archivo de actualización " + pack + " describe la versión " +
            described.Version + ".";
      return false;
    }
    if (FVersionMaster->AddVersionFromIniFile(ini)) return true;
    why = "El Info.ini del archivo de actualización " + pack + " no es válido.";
    return false;
  } catch (...) {
    why = ErrorText(std::current_exception());
    return false;
  }
}

}  // namespace vx
