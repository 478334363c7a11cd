// Copy with backup: VxCopyFile, the block copy beneath it and the version test
// that decides whether a file may be overwritten.
#include <algorithm>
#include <memory>
#include <vector>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxApplication.h"
#include "core/uVxProgress.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileTexts.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

// The folders of the chain down to folder that do not exist yet, top first,
// without their trailing "/".
std::vector<std::string> MissingFolders(const std::string& folder) {
  std::vector<std::string> missing;
  for (std::string f = TVxValidatorMaster::QuitarBarra(folder);
       !f.empty() && !TVxValidatorMaster::ExisteDirectorio(f);
       f = TVxValidatorMaster::QuitarBarra(TVxValidatorMaster::ExtractFilePath(f)))
    missing.insert(missing.begin(), f);
  return missing;
}

// Creates the folder of a copy's target. The folders it creates are told to
// the journal, so that the undo removes them again; when the chain cannot be
// completed, the part already made goes at once.
void MakeTargetFolder(const std::string& destination, IVxUndoJournal* journal) {
  const std::string folder = TVxValidatorMaster::ExtractFilePath(destination);
  if (folder.empty()) return;
  const std::vector<std::string> missing = MissingFolders(folder);
  if (missing.empty()) return;  // the folder is there already
  // Told before they are made: a run that stops in between leaves no folder
  // that its undo would not remove.
  if (journal)
    for (const std::string& made : missing) journal->AddCreatedFolder(made);
  if (!TVxValidatorMaster::EnsureFolder(folder)) {
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
      if (TVxValidatorMaster::ExisteDirectorio(*it)) Platform().RemoveFolder(*it);
    Raise("No se puede crear la carpeta de destino.");
  }
}

// Whether two existing paths are one file (a copy would write the file it
// reads): by their identity when the platform gives one, which also sees hard
// links, otherwise by their long forms.
bool SameFile(const std::string& a, const FileAttrs& aAttrs, const std::string& b,
              const FileAttrs& bAttrs) {
  if (aAttrs.inode != 0 && bAttrs.inode != 0)
    return aAttrs.device == bAttrs.device && aAttrs.inode == bAttrs.inode;
  return Platform().LongPath(a) == Platform().LongPath(b);
}

}  // namespace

struct TVxFileMaster::TCopyOutcome {
  TVxCopyResult result = TVxCopyResult::NotWritten;
  bool skippedVersion = false;
  bool skippedExists = false;
};

TVxValidatorMaster& TVxFileMaster::Validator() {
  if (!validator_) Raise("ValidatorMaster no disponible.");
  return *validator_;
}

void TVxFileMaster::SetLastText(const std::string& text) {
  Validator().SetVariable(kVarLastText, text);
}

std::string TVxFileMaster::LastText() { return Validator().GetVariable(kVarLastText, true); }

void TVxFileMaster::ShowStatus(const std::string& text) {
  if (comm_) comm_->ShowStatus(text);
}

TVxCopyResult TVxFileMaster::BlockCopy(const std::string& from, const std::string& to, bool quiet,
                                       int64_t& total, int64_t& done, uint32_t mode,
                                       bool& targetOpened) {
  return BlockCopy(from, to, quiet, total, done, mode, targetOpened, false);
}

TVxCopyResult TVxFileMaster::BlockCopy(const std::string& from, const std::string& to, bool quiet,
                                       int64_t& total, int64_t& done, uint32_t mode,
                                       bool& targetOpened, bool newTarget) {
  targetOpened = false;
  outOfSpace_ = false;
  if (comm_) comm_->WriteLog("Copiar: " + from + " a " + to);
  // Releasing a program's semaphore file before it is replaced belongs to the simple mode.
  std::unique_ptr<IVxFile> in;
  try {
    in = Platform().Open(from, OpenMode::Read);
    if (!in) return TVxCopyResult::SourceMissing;
    // An existing target is written over in place and cut at Close: it ends as
    // with a truncating open, without the flush some file systems give a file
    // that was emptied.
    auto out = Platform().Open(to, newTarget ? OpenMode::CreateNew : OpenMode::Replace);
    if (!out) {
      in->Close();
      return TVxCopyResult::NotWritten;
    }
    targetOpened = true;
    // Sized to the file (one block at most) and not zeroed: most files of a
    // pack are small, and clearing a whole block for each was most of the copy.
    // One byte more than the file lets a small file's single read see its end.
    const int64_t expected = in->Size();
    const int64_t block = std::clamp<int64_t>(expected + 1, 4096, kCopyBlockSize);
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(block)]);
    lastPercent_ = -1;
    int64_t n = 0, copied = 0;
    do {
      n = in->Read(buffer.get(), block);
      // A read error, or a write that moved fewer bytes than asked (full disk), fails the copy.
      if (n < 0 || (n > 0 && out->Write(buffer.get(), n) != n)) {
        in->Close();
        out->Close();
        outOfSpace_ = out->NoSpace();
        return TVxCopyResult::NotWritten;
      }
      done += n;
      copied += n;
      const int percent = std::min(100, TVxValidatorMaster::Percent(total, done));
      if (comm_ && percent != lastPercent_) {
        lastPercent_ = percent;
        if (!quiet) {
          comm_->SetProgress(percent);
          comm_->ShowStatus("@Copiando... (" + std::to_string(percent) + " %)");
        }
      }
      if (app_) app_->ProcessMessages();
      if (n > 0 && comm_ && comm_->IsCancelled()) {
        in->Close();
        out->Close();
        // The partly written target stays; its journal line undoes it.
        return TVxCopyResult::Cancelled;
      }
      // A read that fills less than the buffer has met the end of the file,
      // once the file's size is reached; otherwise reading goes on to the end.
    } while (n > 0 && (n == block || copied < expected));
    in->Close();
    if (!out->Close()) {
      outOfSpace_ = out->NoSpace();
      return TVxCopyResult::NotWritten;
    }
    return Platform().SetMode(to, mode) ? TVxCopyResult::Done : TVxCopyResult::NotWritten;
  } catch (...) {
    return targetOpened || in ? TVxCopyResult::NotWritten : TVxCopyResult::SourceMissing;
  }
}

TVxCopyResult TVxFileMaster::MakeBackup(const std::string& file, const FileAttrs& attrs,
                                        bool restore, IVxUndoJournal* journal, int64_t& total,
                                        int64_t& done, std::string* made) {
  TVxValidatorMaster& validator = Validator();
  const std::string undoFolder =
      TVxValidatorMaster::PonerBarra(validator.GetVariable(kVarUpdateUndoPath));
  if (undoFolder.empty() || !TVxValidatorMaster::EnsureFolder(undoFolder))
    return TVxCopyResult::BackupFailed;
  // Each backup is a new file: a name in use is never written over, nor
  // followed when it is a link (to nowhere, too).
  auto inUse = [&](const std::string& candidate) {
    if (Platform().Stat(candidate).exists) return true;
    const std::vector<std::string> names = Platform().ListFolder(undoFolder);
    return std::find(names.begin(), names.end(), TVxValidatorMaster::ExtractFileName(candidate)) !=
           names.end();
  };
  // The backup is a second name of the file itself when the undo folder lies
  // on the same file system: no old data is copied, and the file keeps its
  // bits, owner and times. Otherwise it is a copy, pushed to the disk before
  // the file it saves is replaced (FlushChanges).
  bool linked = false;
  TVxCopyResult copied = TVxCopyResult::BackupFailed;
  // The candidate name: 1 taken, 0 in use (try the next), -1 give up.
  const std::string backup = validator.MakeUndoFile(file, [&](const std::string& candidate) {
    // A link never replaces a name in use: when it fails, the name is looked at.
    if (!restore && journal && Platform().Link(file, candidate)) {
      linked = true;
      copied = TVxCopyResult::Done;
      return 1;
    }
    if (inUse(candidate)) return 0;
    bool opened = false;
    copied = BlockCopy(file, candidate, restore, total, done, attrs.mode, opened, true);
    if (copied == TVxCopyResult::Done) return 1;
    // A backup that was not completed is of no use and keeps disk space.
    if (opened) Platform().DeleteFile(candidate);
    return copied == TVxCopyResult::NotWritten && !opened && inUse(candidate) ? 0 : -1;
  });
  if (copied == TVxCopyResult::Cancelled) return TVxCopyResult::Cancelled;
  if (backup.empty() || copied != TVxCopyResult::Done) return TVxCopyResult::BackupFailed;
  if (linked) {
    // The bytes count as saved for the progress.
    done += attrs.size;
    const int percent = std::min(100, TVxValidatorMaster::Percent(total, done));
    if (comm_ && !restore && percent != lastPercent_) {
      lastPercent_ = percent;
      comm_->SetProgress(percent);
      comm_->ShowStatus("@Copiando... (" + std::to_string(percent) + " %)");
    }
  } else {
    // The backup keeps the owner too, so that a file put back where it had
    // gone (after a DELETE) is its owner's again.
    KeepOwner(backup, attrs);
    syncUndoFolder_ = true;
  }
  if (made) *made = backup;
  if (!restore) journal->Add(kJournalCopy, JournalCopyParams(backup, file));
  if (IsRegistrable(file)) Unregister(file, false);
  return TVxCopyResult::Done;
}

TVxCopyResult TVxFileMaster::CopyResult(const std::string& source, const std::string& destination,
                                        bool checkVersion, bool noOverwrite, bool restore,
                                        IVxUndoJournal* journal, int64_t& total, int64_t& done,
                                        TCopyOutcome& outcome) {
  outcome.result = TVxCopyResult::NotWritten;
  // The source is taken as it is named (never as a mask) and must be a file
  // that can be opened for reading.
  const FileAttrs sourceAttrs = Platform().Stat(source);
  if (!sourceAttrs.exists || sourceAttrs.isDirectory || Platform().FileSize(source, false) < 0)
    return outcome.result = TVxCopyResult::SourceMissing;
  if (done == -1) {
    done = 0;
    total = sourceAttrs.size;
  }
  if (comm_) {
    comm_->ShowStatus(restore ? "Restaurando..." : "Copiando...");
    comm_->SetMode(pmProgress);
  }
  if (!destination.empty()) MakeTargetFolder(destination, restore ? nullptr : journal);
  const FileAttrs target = destination.empty() ? FileAttrs{} : Platform().Stat(destination);
  std::string toSave;
  FileAttrs saveAttrs;
  if (checkVersion && target.exists && !PuedoSobreescribirVersion(source, destination)) {
    outcome.skippedVersion = true;
  } else if (journal && target.exists && noOverwrite) {
    outcome.skippedExists = true;
  } else if (journal && target.exists) {
    toSave = destination;
    saveAttrs = target;
  } else if (journal && destination.empty()) {
    toSave = source;
    saveAttrs = sourceAttrs;
  }
  const bool skipped = outcome.skippedVersion || outcome.skippedExists;

  // A script's copy (with a journal) writes the new content beside the target
  // and renames it over the target once the journal is on the disk: the
  // target never holds part of a file.
  if (journal && !restore && !destination.empty() && !skipped)
    return outcome.result =
               ReplaceJournaled(source, sourceAttrs, destination, target, journal, total, done);

  // With a journal, what is left saves the source of a deletion (no
  // destination), or, in restore mode, the target without a journal line.
  if (!toSave.empty()) {
    outcome.result = TVxCopyResult::BackupFailed;
    const TVxCopyResult saved = MakeBackup(toSave, saveAttrs, restore, journal, total, done);
    if (saved != TVxCopyResult::Done) return outcome.result = saved;
  }

  if (destination.empty() || skipped) return outcome.result = TVxCopyResult::Done;
  // A file copied onto itself (another name of it included) stays as it is.
  if (target.exists && SameFile(source, sourceAttrs, destination, target))
    return outcome.result = TVxCopyResult::Done;
  // A read-only target is made writable only once it is saved (or, in restore
  // mode, so that the backup can be put back over it).
  const bool madeWritable = target.exists && target.readOnly && (journal || restore) &&
                            Platform().SetReadOnly(destination, false);
  outcome.result = TVxCopyResult::NotWritten;
  bool opened = false;
  // A replaced file keeps its permission bits (and, written over in place, its
  // owner); a new file takes the source's bits, and a file put back takes its
  // backup's bits and owner.
  const uint32_t mode = target.exists && !restore ? target.mode : sourceAttrs.mode;
  const TVxCopyResult copied = BlockCopy(source, destination, restore, total, done, mode, opened);
  const bool written = copied == TVxCopyResult::Done;
  if (written && restore && !target.exists) KeepOwner(destination, sourceAttrs);
  // The target was never written: it gets its own mode back.
  if (!written && !opened && madeWritable) Platform().SetMode(destination, target.mode);
  // Without a journal nothing would ever remove a partly written target, and a
  // full disk would stay full: it goes at once (a restore is left as it is).
  if (!written && opened && !journal && !restore) Platform().DeleteFile(destination);
  if (written && IsRegistrable(destination)) Register(destination, false);
  return outcome.result = copied;
}

TVxCopyResult TVxFileMaster::ReplaceJournaled(const std::string& source,
                                              const FileAttrs& sourceAttrs,
                                              const std::string& destination,
                                              const FileAttrs& target, IVxUndoJournal* journal,
                                              int64_t& total, int64_t& done) {
  // A file copied onto itself (another name of it included) stays as it is.
  if (target.exists && SameFile(source, sourceAttrs, destination, target))
    return TVxCopyResult::Done;
  std::string backup;
  if (target.exists) {
    const TVxCopyResult saved =
        MakeBackup(destination, target, false, journal, total, done, &backup);
    if (saved != TVxCopyResult::Done) return saved;
  } else {
    journal->Add(kJournalDelete, JournalDeleteParams(destination));
  }
  // A replaced target that was not touched after all needs no undo: its entry
  // is withdrawn. A new file's entry stays: its undo removes the folders that
  // were made for it.
  auto withdraw = [&] {
    if (backup.empty()) return;
    journal->DeleteLast();
    Platform().DeleteFile(backup);
  };
  const std::string temp = TempName(destination);
  if (Platform().Stat(temp).exists) Platform().DeleteFile(temp);  // left by an earlier run
  // A replaced file keeps its permission bits and owner; a new file takes the
  // source's bits.
  bool opened = false;
  const TVxCopyResult copied =
      BlockCopy(source, temp, false, total, done, target.exists ? target.mode : sourceAttrs.mode,
                opened, true);
  if (copied != TVxCopyResult::Done) {
    if (opened) Platform().DeleteFile(temp);
    withdraw();
    return copied;
  }
  if (target.exists) KeepOwner(temp, target);
  pending_.push_back({temp, destination, IsRegistrable(destination)});
  // The journal of a pack on disk lets its changes wait and be synced in
  // batches; any other journal is in memory and the change happens now.
  if (journal->Durable() && pending_.size() < kMaxPendingChanges) return TVxCopyResult::Done;
  return FlushChanges(journal) ? TVxCopyResult::Done : TVxCopyResult::NotWritten;
}

TVxCopyResult TVxFileMaster::VxCopyFile(const std::string& source, const std::string& destination,
                                        bool checkVersion, bool noOverwrite, bool restore,
                                        IVxUndoJournal* journal, int64_t& totalBytes,
                                        int64_t& bytesDone) {
  SetLastText("TVxFileMaster.VxCopyFile");
  outOfSpace_ = false;
  TCopyOutcome outcome;
  try {
    CopyResult(source, destination, checkVersion, noOverwrite, restore, journal, totalBytes,
               bytesDone, outcome);
    std::string text;
    switch (outcome.result) {
      case TVxCopyResult::Done:
        if (outcome.skippedVersion)
          text = kTextSkippedLower;
        else if (outcome.skippedExists)
          text = kTextSkippedExists;
        else
          text = restore ? kTextRestored : kTextCopied;
        break;
      case TVxCopyResult::NotWritten:
        text = outOfSpace_ ? TVxValidatorMaster::NoSpaceText("para copiar \"" + destination + "\"")
                           : kTextTargetNotWritten;
        break;
      case TVxCopyResult::SourceMissing:
        text = kTextSourceMissing;
        break;
      case TVxCopyResult::Cancelled:
        text = LastText();
        break;
      case TVxCopyResult::BackupFailed:
        text = outOfSpace_ ? TVxValidatorMaster::NoSpaceText(
                                 "para hacer la copia de seguridad de \"" +
                                 (destination.empty() ? source : destination) + "\" en \"" +
                                 Validator().GetVariable(kVarUpdateUndoPath, true) + "\"")
                           : kTextBackupFailed;
        break;
      default:
        text = kTextUnknownResult;
        break;
    }
    SetLastText(text);
    if ((outcome.skippedVersion || outcome.skippedExists) && comm_)
      comm_->WriteLog("Copiar: " + source + " a " + destination);
    ShowStatus(text);
  } catch (...) {
    const std::string message = ErrorText(std::current_exception());
    SetLastText(message);
    ShowStatus("Se produjo un error al copiar.");
    ShowStatus(message);
  }
  return outcome.result;
}

bool TVxFileMaster::PuedoSobreescribirVersion(const std::string& source,
                                              const std::string& target) {
  return Named("PuedoSobreescribirVersion", [&] {
    const std::string sourceVersion = Trim(TVxValidatorMaster::GetFileVersion(source));
    const std::string targetVersion = Platform().Stat(target).exists
                                          ? Trim(TVxValidatorMaster::GetFileVersion(target))
                                          : std::string();
    if (!sourceVersion.empty() && !targetVersion.empty()) {
      // 0 equal, 1 source newer; 2 target newer, -1 a part that is no integer.
      const int order = TVxValidatorMaster::CompareFileVersions(sourceVersion, targetVersion);
      return order == 0 || order == 1;
    }
    return targetVersion.empty();
  });
}

}  // namespace vx
