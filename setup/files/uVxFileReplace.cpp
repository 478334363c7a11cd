// The changes of a script that wait for their journal (new contents written
// beside their targets, deletions), the rename that puts a backup back, and
// the whole-file replacement of small files such as the version file.
#include <cstdio>
#include <vector>

#include "common/VxChecksum.h"
#include "common/VxError.h"
#include "core/uVxUndoJournal.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileTexts.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

// Gives path the owner of the file it stands for, where the process may (as
// root, or as the owner within its groups); a refusal leaves it as it is. The
// mode goes on again: a change of owner clears the set-id bits.
void TVxFileMaster::KeepOwner(const std::string& path, const FileAttrs& of) {
  const FileAttrs now = Platform().Stat(path);
  if (!now.exists || (now.uid == of.uid && now.gid == of.gid)) return;
  if (Platform().SetOwner(path, of.uid, of.gid)) Platform().SetMode(path, now.mode);
}

std::string TVxFileMaster::TempName(const std::string& path) {
  const std::string folder = TVxValidatorMaster::ExtractFilePath(path);
  const std::string name = TVxValidatorMaster::ExtractFileName(path);
  // Hidden, and short enough for any file system when the name is long.
  if (name.size() <= 200) return folder + "." + name + ".vxnew";
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(name));
  return folder + ".vxnew-" + crc;
}

void TVxFileMaster::DeleteLater(const std::string& path, IVxUndoJournal* journal) {
  pending_.push_back({"", path, false});
  if (!journal->Durable() || pending_.size() >= kMaxPendingChanges) {
    if (!FlushChanges(journal)) Raise(LastText());
  }
}

void TVxFileMaster::DiscardChanges() {
  for (const TPendingChange& change : pending_)
    if (!change.from.empty()) Platform().DeleteFile(change.from);
  pending_.clear();
}

bool TVxFileMaster::FlushChanges(IVxUndoJournal* journal) {
  if (pending_.empty()) return true;
  // Backups that are copies, then the journal, reach the disk before any
  // file they save is replaced or deleted.
  if (syncUndoFolder_) {
    const std::string undoFolder = Validator().GetVariable(kVarUpdateUndoPath, true);
    if (!Platform().SyncFileSystem(undoFolder)) {
      SetLastText("No se pueden guardar las copias de seguridad en \"" + undoFolder + "\".");
      DiscardChanges();
      return false;
    }
    syncUndoFolder_ = false;
  }
  if (journal && !journal->Sync()) {
    SetLastText("No se puede escribir el diario de la actualización en \"" +
                Validator().GetVariable(kVarUpdateUndoPath, true) + "\".");
    DiscardChanges();
    return false;
  }
  std::vector<TPendingChange> changes;
  changes.swap(pending_);
  for (size_t i = 0; i < changes.size(); ++i) {
    const TPendingChange& change = changes[i];
    bool made = false;
    if (change.from.empty())
      made = Platform().DeleteFile(change.to) || !Platform().Stat(change.to).exists;
    else
      made = Platform().Rename(change.from, change.to);
    if (!made) {
      SetLastText(change.from.empty() ? "No se pudo eliminar el archivo \"" + change.to + "\"."
                                      : "No se puede reemplazar el archivo \"" + change.to + "\".");
      pending_.assign(changes.begin() + static_cast<std::ptrdiff_t>(i), changes.end());
      DiscardChanges();
      return false;
    }
    if (change.registrable) Register(change.to, false);
  }
  return true;
}

bool TVxFileMaster::RestoreBackup(const std::string& backup, const std::string& target,
                                  bool mayBeDone) {
  const std::string temp = TempName(target);
  if (Platform().Stat(temp).exists) Platform().DeleteFile(temp);
  const FileAttrs saved = Platform().Stat(backup);
  if (!saved.exists || saved.isDirectory) {
    if (mayBeDone && Platform().Stat(target).exists) {
      SetLastText(kTextRestored);
      return true;
    }
    SetLastText("No se encuentra la copia de seguridad \"" + backup + "\" para restaurar \"" +
                target + "\".");
    return false;
  }
  // The folders on the way may have gone with the files the pack deleted.
  const std::string folder = TVxValidatorMaster::ExtractFilePath(target);
  if (!folder.empty() && !TVxValidatorMaster::EnsureFolder(folder)) {
    SetLastText("No se puede crear la carpeta \"" + folder + "\" para restaurar \"" + target +
                "\".");
    return false;
  }
  const FileAttrs current = Platform().Stat(target);
  bool restored = false;
  if (current.exists && saved.inode != 0 && current.device == saved.device &&
      current.inode == saved.inode) {
    // The backup is the target itself under a second name: its replacement
    // never happened.
    restored = Platform().DeleteFile(backup);
  } else if (Platform().Rename(backup, target)) {
    restored = true;
  } else {
    // On another file system: a copy beside the target, renamed over it.
    int64_t total = saved.size, done = 0;
    bool opened = false;
    restored =
        BlockCopy(backup, temp, true, total, done, saved.mode, opened, true) == TVxCopyResult::Done;
    if (restored) KeepOwner(temp, saved);
    restored = restored && Platform().Rename(temp, target);
    if (!restored && opened) Platform().DeleteFile(temp);
    if (restored) Platform().DeleteFile(backup);
  }
  if (!restored) {
    SetLastText(outOfSpace_ ? TVxValidatorMaster::NoSpaceText("para restaurar \"" + target + "\"")
                            : "No se puede restaurar el archivo \"" + target + "\".");
    return false;
  }
  if (IsRegistrable(target)) Register(target, false);
  SetLastText(kTextRestored);
  return true;
}

bool TVxFileMaster::ReplaceFileContent(const std::string& path, const std::string& content,
                                       IVxUndoJournal* journal) {
  const FileAttrs current = Platform().Stat(path);
  const std::string temp = TempName(path);
  if (Platform().Stat(temp).exists) Platform().DeleteFile(temp);
  auto file = Platform().Open(temp, OpenMode::CreateNew);
  if (!file) return false;
  const auto size = static_cast<int64_t>(content.size());
  bool written = file->Write(content.data(), size) == size;
  written = file->Close() && written;
  if (written && current.exists) {
    written = Platform().SetMode(temp, current.mode);
    KeepOwner(temp, current);
  }
  if (written && journal) written = journal->Sync();
  if (written) written = Platform().Rename(temp, path);
  if (!written) Platform().DeleteFile(temp);
  return written;
}

}  // namespace vx
