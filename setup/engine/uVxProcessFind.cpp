// Finding update packs in the normal mode: newer versions (update site or a
// folder the user names), then the pack file of each version of the chain
// (download, the folder where it was seen, the updates folder, the last folder
// chosen, or a new answer of the user), read into the catalogue.
#include <chrono>
#include <memory>
#include <thread>

#include "common/VxError.h"
#include "common/VxText.h"
#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "startup/uGlobals.h"
#include "transfer/uVxFTPMaster.h"
#include "transfer/uVxHTTPMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

using V = TVxValidatorMaster;

constexpr const char* kInternet = "[INTERNET]";
constexpr const char* kAskUser = "[ASKUSER]";
// Passes of one pack search in a row that ask nobody: then the user is asked
// instead. A site that answers without a download already hands the next pass
// to the user; this bound only guards against a loop nobody foresaw.
constexpr int kMaxUnaskedPasses = 20;

std::string WithoutMarker(const std::string& text) {
  return ReplaceAllNoCase(text, kCopyMarker, "");
}

}  // namespace

// ---- the Internet side: the update site and the FTP server it names ----

int TVxProcessMaster::QueryNewVersion(TVxVersionNode* node) {
  return FHTTPMaster->GetVersion(node, UseSSL);
}

int TVxProcessMaster::QueryPackLocation(TVxVersionNode* node) {
  return FHTTPMaster->GetVersion(node, UseSSL);
}

bool TVxProcessMaster::DownloadPack(TVxVersionNode* node, bool restart) {
  return FFTPMaster->GetVersion(node, restart, false);
}

// ---- the question page and its answers ----

std::string TVxProcessMaster::PreguntarUser(const std::string& version,
                                            const std::string& defaultFolder) {
  return Named("PreguntarUser", [&] {
    const bool withVersion = !Trim(version).empty();
    if (withVersion && !V::VersionValida(version))
      Raise("La versión " + version + " no es una versión válida.");
    std::string text = Trim(LastText());
    if (!text.empty() && text.back() != '\r') text += "\r";
    if (withVersion) {
      if (text.empty())
        text = "No se puede encontrar el archivo de actualización de la versión " + version + ".\r";
      SetVariable("lblMsgPre", text + "Por favor, seleccione como desea obtener la actualización.");
      SetVariable("chkInternetPre", "Obtener la actualización de Internet.");
      SetVariable("chkDiscoPre", "Obtener la actualización de una unidad o carpeta.");
    } else {
      if (text.empty()) text = "\r";
      SetVariable("lblMsgPre",
                  text + "Por favor, seleccione como desea buscar actualizaciones nuevas.");
      SetVariable("chkInternetPre", "Buscar actualizaciones en Internet.");
      SetVariable("chkDiscoPre", "Buscar actualizaciones en una unidad o carpeta.");
    }
    SetVariable("edtDiscoPre", defaultFolder);
    FUserNext = false;
    FCancelled = false;
    SetMode(pmQuestion);
    while (!FUserNext && !FCancelled) {
      FMyApplication->ProcessMessages();
      // A closing application is a cancel: nobody is left to answer.
      if (FMyApplication->Terminated()) FCancelled = true;
      if (!FUserNext && !FCancelled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string answer;
    if (!FCancelled) GetResponse(pmQuestion, answer);
    return answer;
  });
}

void TVxProcessMaster::ParsePathResponse(const std::string& answer, std::string& packFolder,
                                         std::string& lastFolder) {
  Named("ParsePathResponse", [&] {
    const bool marked = ContainsNoCase(answer, kCopyMarker);
    const std::string folder = V::GetBeautifulPath(NormalizePath(Trim(WithoutMarker(answer))));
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
    if (FLastPackFolder.empty()) FLastPackFolder = Var("updatepath");
    SetVariable("LastText", "");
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
  auto isNew = [&](const TVxVersionNode& n) {
    return V::VersionMayor(n.Version, Var("ClientVer"));
  };
  auto node = std::make_unique<TVxVersionNode>();  // discarded unless added
  for (;;) {
    const std::string answer = FValidatorMaster->GetVariable("Connection", true) != kInternet
                                   ? PreguntarUser("", FLastPackFolder)
                                   : kInternet;
    if (FCancelled) return;
    node->Version.clear();
    if (answer == kInternet) {
      const int result = QueryNewVersion(node.get());
      if (result == 1 && isNew(*node)) {
        FVersionMaster->AddVersionNode(node.release());
        // The site answered: the packs of the chain are asked of it too.
        SetVariable("Connection", kInternet);
      } else if (result == 1) {
        SetVariable("LastText", "No se han econtrado versiones nuevas.");
      } else if (result == -3) {
        SetVariable("Connection", kAskUser);
        continue;
      }
      return;
    }
    ParsePathResponse(answer, node->PackFolder, FLastPackFolder);
    FCopyToUpdatePacks = node->PackFolder != FLastPackFolder;
    node->PackFileName.clear();
    const int result = FFileMaster->GetVersion(node.get());
    if (result == 1 && isNew(*node)) {
      FVersionMaster->AddVersionNode(node.release());
      return;
    }
    if (result == 1) SetVariable("LastText", "No se han econtrado versiones nuevas.");
    if (result == -2) return;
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
  for (;;) {
    if (FLastPackFolder.empty()) FLastPackFolder = Var("updatepath");
    bool repeat = false;
    bool asked = false;
    std::string found;
    if (Trim(node->PackFileName).empty())
      node->PackFileName = FValidatorMaster->GetPackFileName(node->Version);

    if (node->HasFtpInfo()) {
      // A download lands in a real folder: a copy marker left by a folder
      // answer is no part of a path.
      node->PackFolder = WithoutMarker(node->PackFolder);
      if (Trim(node->PackFolder).empty()) node->PackFolder = Var("updatepath");
      if (DownloadPack(node, freshDownload)) {
        found = Trim(node->PackFolder + node->PackFileName);
      } else {
        node->FtpHost.clear();
        SetVariable("Connection", kAskUser);
      }
      freshDownload = false;
    }
    if (FCancelled) return;
    // The folder where it was seen, the updates folder, the last folder chosen.
    if (found.empty() && !Trim(node->PackFolder).empty()) found = SearchPackFolder(node);
    if (FCancelled) return;
    const std::string updatePath = Var("updatepath");
    if (found.empty() && !V::DirectoriosIguales(WithoutMarker(node->PackFolder), updatePath)) {
      node->PackFolder = updatePath;
      found = SearchPackFolder(node);
    }
    if (FCancelled) return;
    if (found.empty() && !V::DirectoriosIguales(FLastPackFolder, WithoutMarker(node->PackFolder))) {
      node->PackFolder = (FCopyToUpdatePacks ? std::string(kCopyMarker) : "") + FLastPackFolder;
      found = SearchPackFolder(node);
    }
    if (FCancelled) return;

    for (;;) {
      if (found.empty()) {
        if (unaskedPasses >= kMaxUnaskedPasses) SetVariable("Connection", kAskUser);
        std::string answer = kInternet;
        if (FValidatorMaster->GetVariable("Connection", true) != kInternet) {
          answer = PreguntarUser(node->Version, FLastPackFolder);
          asked = true;
        }
        if (FCancelled) return;
        if (answer != kInternet) {
          ParsePathResponse(answer, node->PackFolder, FLastPackFolder);
          FCopyToUpdatePacks = node->PackFolder != FLastPackFolder;
          found = SearchPackFolder(node);
          if (found.empty()) {
            repeat = true;
            SetVariable("Connection", kAskUser);
          }
        } else {
          repeat = true;
          // Only an answer that names a download keeps the search on the
          // site; "no such version" or a reply without FTP data would be
          // asked again on every pass, so the user is asked instead.
          const bool located = QueryPackLocation(node) == 1 && node->HasFtpInfo();
          SetVariable("Connection", located ? kInternet : kAskUser);
        }
      }
      if (found.empty()) break;

      TakeFoundPack(node, found);
      if (FCancelled) return;
      const bool loaded = LoadPackInformation(node);  // node may be gone now
      if (loaded || FCancelled) return;
      SetVariable("LastText", "Error al comprobar la actualización.");
      found.clear();
      freshDownload = true;
      SetVariable("Connection", kAskUser);
    }
    if (!repeat) return;
    unaskedPasses = asked ? 0 : unaskedPasses + 1;
    FMyApplication->ProcessMessages();
  }
}

void TVxProcessMaster::TakeFoundPack(TVxVersionNode* node, const std::string& found) {
  std::string marked, clean;
  ParseFilePathResponse(found, marked, clean);
  const std::string name = V::ExtractFileName(clean);
  node->PackFileName = name;
  node->PackFolder = V::ExtractFilePath(clean);
  const std::string updatePath = V::PonerBarra(Var("updatepath"));
  // Already in the updates folder: used as it is, with its folder as spelt.
  if (marked == clean || V::DirectoriosIguales(node->PackFolder, updatePath)) return;
  ShowAction("Copiando archivo de actualización...", 2);
  SetProgress(0);
  int64_t total = 0, done = -1;
  if (FFileMaster->VxCopyFile(clean, updatePath + name, false, false, false, nullptr, total,
                              done) == 1)
    node->PackFolder = updatePath;  // otherwise used where it lies
}

bool TVxProcessMaster::LoadPackInformation(TVxVersionNode* node) {
  try {
    if (!ExtractFiles(node, "Info.ini")) return false;
    // The archive may spell the name in any case; it is read as it lies on disk.
    const std::string ini = TVxFileMaster::FindFileNoCase(node->TempFolder, "Info.ini");
    if (ini.empty()) return false;
    // A pack that describes another version than its own would be looked for
    // again and again: it fails its check.
    const TVxVersionNode described(ini, FValidatorMaster.get());
    if (!V::VersionIgual(described.Version, node->Version)) {
      WriteLog("Info.ini de " + node->PackFileName + " describe la versión " + described.Version +
               ".");
      return false;
    }
    return FVersionMaster->AddVersionFromIniFile(ini);
  } catch (...) {
    WriteLog(ErrorText(std::current_exception()));
    return false;
  }
}

}  // namespace vx
