// The file commands of a script: COPY (with backup of what it replaces) and
// DELETE (with backup of what it deletes), and their reverse steps in undo mode.
// Forward, the paths of a line are looked up without case folder by folder;
// the journal holds paths spelt as on disk, which the undo takes as they are.
#include <optional>

#include "common/VxError.h"
#include "common/VxText.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

int TVxScriptRunner::RunCopyCommand(const std::string& args, bool undo) {
  return Named("RunCopyCommand", [&] {
    TVxValidatorMaster& v = ctx_.validator();
    std::vector<std::string> tokens = SplitCommandLine(args);
    const bool recursive = ExtractOption(v, "RECURSIVE", tokens);
    const bool noOverwrite = ExtractOption(v, "NOOVERWRITE", tokens);
    const bool checkVersion = ExtractOption(v, "CHECKVERSION", tokens);
    const bool reboot = ExtractOption(v, "REBOOT", tokens);
    if (tokens.size() != 2) RaiseBadArguments(args);
    const std::string source = PrepareToken(tokens[0], true, true);
    const std::string destination = PrepareToken(tokens[1], true, true);
    if (source.empty() || destination.empty()) RaiseBadArguments(args);
    if (reboot) ctx_.SetRebootRequired();
    if (undo) return RestoreBackup(source, destination);

    std::string folder, mask, target;
    if (!ResolveCopyPaths(source, TVxValidatorMaster::PonerBarra(destination), folder, mask,
                          target))
      return -2;
    int64_t total = ctx_.fileMaster().CountFiles(folder + mask, recursive, target, true, false);
    int64_t done = 0;
    ShowAction("Copiando archivos nuevos y realizando copias de seguridad...", 2);
    SetProgress(0);
    const TCopyWalk walk{checkVersion, noOverwrite, recursive, total, done};
    return CopyFolderFiles(folder, mask, target, walk) == 1 ? 1 : -2;
  });
}

int TVxScriptRunner::CopyMatchingFiles(const std::string& source, const std::string& destination,
                                       bool checkVersion, bool noOverwrite, bool recursive,
                                       int64_t& totalBytes, int64_t& bytesDone) {
  std::string folder, mask, target;
  if (!ResolveCopyPaths(source, destination, folder, mask, target)) return 0;
  const TCopyWalk walk{checkVersion, noOverwrite, recursive, totalBytes, bytesDone};
  return CopyFolderFiles(folder, mask, target, walk);
}

// Names are looked up without case: the folders of the pack and of the
// installation as they are spelt on disk. False (with the reason in LastText)
// when a name is ambiguous.
bool TVxScriptRunner::ResolveCopyPaths(const std::string& source, const std::string& destination,
                                       std::string& folder, std::string& mask,
                                       std::string& target) {
  try {
    SplitPathMask(ResolveMaskPathNoCase(source), folder, mask);
    target = ResolvePathNoCase(destination);
    return true;
  } catch (const std::exception& e) {
    SetLastText(e.what());
    return false;
  }
}

int TVxScriptRunner::CopyFolderFiles(const std::string& folder, const std::string& mask,
                                     const std::string& destination, const TCopyWalk& walk) {
  const FileAttrs attrs = Platform().Stat(folder);
  if (folder.empty() || !attrs.exists || !attrs.isDirectory) {
    // Nothing to copy from: the destination folder is still made ready.
    if (TVxValidatorMaster::EnsureFolder(destination)) return 1;
    SetLastText("No se puede crear la carpeta de destino.");
    return 0;
  }
  const std::vector<TVxFolderEntry> entries = ListEntries(folder);
  std::vector<std::string> names;
  for (const TVxFolderEntry& entry : entries) names.push_back(entry.name);
  const TVxFolderNames sources(folder, names);
  // The target folder is listed once, when the first name is looked up there;
  // the files this copy creates join it, so that a later name in other case
  // finds them.
  std::optional<TVxFolderNames> targets;
  std::string name;
  auto lookUp = [&](const std::string& sourceName) {
    try {
      // Two source names that differ only in case would land on one target.
      sources.Find(sourceName);
      if (!targets) targets.emplace(destination);
      name = targets->Find(sourceName);
      if (name.empty()) targets->Add(name = sourceName);
      return true;
    } catch (const std::exception& e) {
      SetLastText(e.what());
      return false;
    }
  };
  // Links to folders are not followed, so a link cannot make the walk endless.
  for (const TVxFolderEntry& entry : entries) {
    const std::string path = folder + entry.name;
    int result = 1;
    if (entry.isFolder) {
      if (walk.recursive)
        result = lookUp(entry.name)
                     ? CopyFolderFiles(path + "/", mask, destination + name + "/", walk)
                     : 0;
    } else if (!entry.isFolderLink && MatchesMask(entry.name, mask)) {
      result = lookUp(entry.name)
                   ? ctx_.fileMaster().VxCopyFile(path, destination + name, walk.checkVersion,
                                                  walk.noOverwrite, false, ctx_.journal(),
                                                  walk.totalBytes, walk.bytesDone)
                   : 0;
    }
    if (result != 1) return result;
  }
  return 1;
}

// Undo of "COPY backup target": the backup goes back over the target. A backup
// that is gone cannot put the old file back, and that is a failure.
int TVxScriptRunner::RestoreBackup(const std::string& backup, const std::string& target) {
  const FileAttrs attrs = Platform().Stat(backup);
  if (!attrs.exists || attrs.isDirectory) {
    SetLastText("No se encuentra la copia de seguridad \"" + backup + "\" para restaurar \"" +
                target + "\".");
    return -2;
  }
  int64_t total = 0;
  int64_t done = -1;
  const int result =
      ctx_.fileMaster().VxCopyFile(backup, target, false, false, true, nullptr, total, done);
  return result == 1 ? 1 : -2;
}

int TVxScriptRunner::RunDeleteCommand(const std::string& args, bool undo) {
  return Named("RunDeleteCommand", [&] {
    TVxValidatorMaster& v = ctx_.validator();
    std::vector<std::string> tokens = SplitCommandLine(args);
    const bool recursive = ExtractOption(v, "RECURSIVE", tokens);
    const bool reboot = ExtractOption(v, "REBOOT", tokens);
    if (tokens.size() != 1) RaiseBadArguments(args);
    const std::string path = PrepareToken(tokens[0], true, true);
    if (path.empty()) RaiseBadArguments(args);
    if (reboot) ctx_.SetRebootRequired();

    if (!undo) {
      ShowAction("Eliminando archivos antiguos...", 5);
      SetProgress(0);
      ShowStatus("Iniciando...");
    }
    SetMode(1);
    try {
      if (undo) {
        if (DeleteAddedFile(path) != 1) return -2;
      } else {
        ctx_.fileMaster().DeleteDirectory(ResolveMaskPathNoCase(path), true, true, ctx_.journal(),
                                          recursive);
      }
    } catch (const std::exception& e) {
      SetLastText(e.what());
      return -2;
    }
    SetProgress(100);
    return 1;
  });
}

// Undo of "DELETE target": the file that the pack added goes, exactly that
// name (no mask: another file differing only in case is not touched), and its
// folder goes too when the file was the last thing in it; so do the folders
// above it that the pack's copies created and that are now left empty.
int TVxScriptRunner::DeleteAddedFile(const std::string& path) {
  TVxValidatorMaster& v = ctx_.validator();
  if (v.Eliminar(path) == -1) {
    SetLastText("No se pudo eliminar el archivo \"" + path + "\".");
    return -2;
  }
  const IVxUndoJournal* journal = ctx_.journal();
  std::string folder = TVxValidatorMaster::QuitarBarra(TVxValidatorMaster::ExtractFilePath(path));
  for (bool parent = true; !folder.empty(); parent = false) {
    if (!parent && !(journal && journal->IsCreatedFolder(folder))) break;
    if (!TVxValidatorMaster::ExisteDirectorio(folder) || !Platform().ListFolder(folder).empty() ||
        v.EliminarDirectorio(folder) != 0)
      break;
    folder = TVxValidatorMaster::QuitarBarra(TVxValidatorMaster::ExtractFilePath(folder));
  }
  return 1;
}

}  // namespace vx
