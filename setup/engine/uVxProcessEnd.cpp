// End of an update session: version comparisons, the final texts, the
// self-update preparation and the deletion of extraction folders.
#include "common/VxError.h"
#include "common/VxText.h"
#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

// True only when both the first and the last version node exist and their versions are equal.
bool TVxProcessMaster::IsSameVersion() {
  if (!FVersionMaster) return false;
  TVxVersionNode* highest = FVersionMaster->GetFirstVersionNode();
  TVxVersionNode* lowest = FVersionMaster->GetLastVersionNode();
  return highest && lowest && TVxValidatorMaster::VersionIgual(highest->Version, lowest->Version);
}

bool TVxProcessMaster::IsServerAtClientVersion() {
  return TVxValidatorMaster::VersionIgual(Var(kVarServerVer), Var(kVarClientVer));
}

// Current and Updated are fixed texts; any other kind builds the text below, and Error puts
// LastText first.
std::string TVxProcessMaster::BuildFinalText(TFinalText kind) {
  TVxVersionNode* lowest = FVersionMaster->GetLastVersionNode();
  TVxVersionNode* highest = FVersionMaster->GetFirstVersionNode();
  const std::string current = lowest ? lowest->Version : std::string();
  const std::string target = highest ? highest->Version : std::string();
  if (kind == TFinalText::Current)
    return "La versión actual de su programa es " + current +
           ", y es la última versión disponible actualmente.\r\rSu programa ya está actualizado, "
           "vuelva a comprobar actualizaciones mas adelante.";
  if (kind == TFinalText::Updated)
    return "El programa " + Var(kVarAplicacion) + " se ha actualizado de la versión " + current +
           ", a la versión " + target + ".";

  std::string text = kind == TFinalText::Error ? LastText() + "\r" : std::string();
  // With first and last node at the same version, only the current version is reported.
  if (IsSameVersion()) {
    text += "La versión actual de su programa es " + current + ".";
  } else {
    TVxVersionNode* appliedNode = FVersionMaster->FindFirstNodeUpdateAplicado(true);
    const std::string reached = appliedNode ? appliedNode->Version : std::string();
    text += "La actualización " + target + " no se ha aplicado.\r";
    // The second sentence appears only when the first applied node found differs from the last
    // node's version.
    if (!current.empty() && !reached.empty() && !TVxValidatorMaster::VersionIgual(current, reached))
      text += "Sin embargo, el programa se ha actualizado a la versión " + reached +
              ", desde la versión " + current + ".";
    else
      text += "La versión actual de su programa es " + current + ".";
  }
  // Added whenever the server and client versions differ, naming the server version.
  if (!IsServerAtClientVersion())
    text += "\rEs necesario aplicar la actualización " + Var(kVarServerVer) +
            " para poder continuar utilizando el programa, debido a que los archivos del "
            "servidor ya han sido actualizados a esa versión.\r\rVuelva a iniciar el programa " +
            Var(kVarAplicacion) + ", y se volverá a iniciar este programa de actualización.";
  return text;
}

// Extracts the self-update node if needed, then sets UpdateTempPath before ReplaceVariables so the
// command can refer to that folder.
bool TVxProcessMaster::PrepareSelfUpdate() {
  TVxVersionNode* node = FVersionMaster->FindAutoUpdateRequiredNode();
  if (!node) return false;
  if (!node->Extracted && !ExtractFiles(node, "*")) {
    // A cancellation leaves LastText untouched.
    if (!FCancelled)
      SetVariable(kVarLastText,
                  "No se han podido extraer los archivos de la actualización " + node->Version +
                      ".\rCompruebe si tiene suficiente espacio disponible en disco.");
    return false;
  }
  SetVariable(kVarUpdateTempPath, TVxValidatorMaster::PonerBarra(node->TempFolder));
  std::string command;
  ReplaceVariables(node->AutoUpdateCommand, command);
  command = Trim(command);
  // An empty command gives false, and CommandToRunOnExit is not set.
  if (command.empty()) return false;
  SetVariable(kVarCommandToRunOnExit, command);
  return true;
}

void TVxProcessMaster::DeleteTemporaryFiles(TVxVersionNode* node) {
  Named("DeleteTemporaryFiles", [&] {
    auto clean = [&](TVxVersionNode* n) {
      // Nodes without a temporary folder are skipped.
      if (!n || Trim(n->TempFolder).empty()) return;
      const std::string folder = TVxValidatorMaster::PonerBarra(n->TempFolder);
      // A recursive delete runs only inside the folder that holds working folders.
      if (!TVxFileMaster::IsInsideExtractBase(folder))
        Raise("La carpeta temporal (" + folder + ") no es válida.");
      ShowAction("Eliminando archivos temporales de la versión " + n->Version, akDelete);
      // A missing folder is still cleared from the node. A failed delete raises before the
      // clearing, so the node keeps its folder and its Extracted flag.
      if (TVxValidatorMaster::ExisteDirectorio(folder) &&
          !FFileMaster->DeleteDirectory(folder + "*", true, true, nullptr, true))
        Raise("No se ha podido eliminar la carpeta " + folder + ".");
      n->TempFolder.clear();
      n->Extracted = false;
    };
    // With a node given, only that node is cleaned; with none, every node of VersionMaster is
    // cleaned.
    if (node) return clean(node);
    if (!FVersionMaster) Raise("VersionMaster no disponible.");
    for (int i = 0; i < FVersionMaster->Count(); ++i) clean(FVersionMaster->GetNode(i));
  });
}

}  // namespace vx
