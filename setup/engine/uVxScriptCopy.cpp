// COPY: copies the files of a mask into a folder, saving every file it
// replaces. Forward, the paths of the line are looked up without case folder
// by folder; the journal holds the paths as spelt on disk, which the undo
// takes as they are.
//
//   COPY source-with-mask destination-folder
//        [<RECURSIVE>] [<NOOVERWRITE>] [<CHECKVERSION>] [<REBOOT>]
//   journal (written by the file master's VxCopyFile):
//        COPY "backup" "target"   a file replaced: the backup goes back over it
//        DELETE "target"          a file added: undone by DELETE
#include <optional>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

namespace {

struct TCopyLine {
  std::string source, destination;
  bool recursive, noOverwrite, checkVersion, reboot;
};

TCopyLine ParseCopyLine(TVxValidatorMaster& v, const std::string& args) {
  std::vector<std::string> tokens = SplitCommandLine(args);
  TCopyLine line;
  line.recursive = ExtractOption(v, kOptionRecursive, tokens);
  line.noOverwrite = ExtractOption(v, kOptionNoOverwrite, tokens);
  line.checkVersion = ExtractOption(v, kOptionCheckVersion, tokens);
  line.reboot = ExtractOption(v, kOptionReboot, tokens);
  if (tokens.size() != 2) RaiseBadArguments(args);
  line.source = PrepareScriptToken(v, tokens[0], true, true);
  line.destination = PrepareScriptToken(v, tokens[1], true, true);
  if (line.source.empty() || line.destination.empty()) RaiseBadArguments(args);
  return line;
}

}  // namespace

TScriptResult TVxScriptRunner::RunCopyCommand(const std::string& args, bool undo) {
  return Named("RunCopyCommand", [&] {
    if (undo) {
      const std::optional<TJournalCopy> entry = ReadJournalCopy(args);
      if (!entry || entry->backup.empty() || entry->target.empty()) RaiseBadArguments(args);
      return RestoreBackup(entry->backup, entry->target);
    }
    const TCopyLine line = ParseCopyLine(ctx_.validator(), args);
    if (line.reboot) ctx_.SetRebootRequired();
    std::string folder, mask, target;
    if (!ResolveCopyPaths(line.source, TVxValidatorMaster::PonerBarra(line.destination), folder,
                          mask, target))
      return TScriptResult::Failed;
    int64_t total =
        ctx_.fileMaster().CountFiles(folder + mask, line.recursive, target, true, false);
    int64_t done = 0;
    ShowAction("Copiando archivos nuevos y realizando copias de seguridad...", akCopy);
    SetProgress(0);
    const TCopyWalk walk{line.checkVersion, line.noOverwrite, line.recursive, total, done};
    return CopyFolderFiles(folder, mask, target, walk) == TVxCopyResult::Done
               ? TScriptResult::Done
               : TScriptResult::Failed;
  });
}

TVxCopyResult TVxScriptRunner::CopyMatchingFiles(const std::string& source,
                                                 const std::string& destination, bool checkVersion,
                                                 bool noOverwrite, bool recursive,
                                                 int64_t& totalBytes, int64_t& bytesDone) {
  std::string folder, mask, target;
  if (!ResolveCopyPaths(source, destination, folder, mask, target))
    return TVxCopyResult::NotWritten;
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

TVxCopyResult TVxScriptRunner::CopyFolderFiles(const std::string& folder, const std::string& mask,
                                               const std::string& destination,
                                               const TCopyWalk& walk) {
  const FileAttrs attrs = Platform().Stat(folder);
  if (folder.empty() || !attrs.exists || !attrs.isDirectory) {
    // Nothing to copy from: the destination folder is still made ready.
    if (TVxValidatorMaster::EnsureFolder(destination)) return TVxCopyResult::Done;
    SetLastText("No se puede crear la carpeta de destino.");
    return TVxCopyResult::NotWritten;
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
    TVxCopyResult result = TVxCopyResult::Done;
    if (entry.isFolder) {
      if (walk.recursive)
        result = lookUp(entry.name)
                     ? CopyFolderFiles(path + "/", mask, destination + name + "/", walk)
                     : TVxCopyResult::NotWritten;
    } else if (!entry.isFolderLink && MatchesMask(entry.name, mask)) {
      result = lookUp(entry.name)
                   ? ctx_.fileMaster().VxCopyFile(path, destination + name, walk.checkVersion,
                                                  walk.noOverwrite, false, ctx_.journal(),
                                                  walk.totalBytes, walk.bytesDone)
                   : TVxCopyResult::NotWritten;
    }
    if (result != TVxCopyResult::Done) return result;
  }
  return TVxCopyResult::Done;
}

// Undo of "COPY backup target": the backup goes back over the target. A backup
// that is gone cannot put the old file back, and that is a failure.
TScriptResult TVxScriptRunner::RestoreBackup(const std::string& backup, const std::string& target) {
  ShowStatus("Restaurando...");
  const bool restored = ctx_.fileMaster().RestoreBackup(backup, target, firstUndoStep_);
  ShowStatus(LastText());
  return restored ? TScriptResult::Done : TScriptResult::Failed;
}

}  // namespace vx
