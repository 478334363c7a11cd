// The fault-injecting test platform: counts file operations and breaks the
// chosen one; everything else goes straight to the wrapped platform.
#include "platform/VxFaultPlatform.h"

#include <bit>

namespace vx {

namespace {

// Each FaultKind is a single bit, so its count of trailing zeros is its index in counts_. For
// example, fkWrite (1u << 3) gives 3. A combined value such as fkOpen would yield only its lowest
// bit's index.
int KindIndex(FaultKind kind) { return std::countr_zero(static_cast<unsigned>(kind)); }

// An open file whose reads, writes and close may be broken by the platform.
class TVxFaultFile : public IVxFile {
 public:
  TVxFaultFile(TVxFaultPlatform& owner, std::unique_ptr<IVxFile> inner, std::string path,
               bool writing)
      : owner_(owner), inner_(std::move(inner)), path_(std::move(path)), writing_(writing) {}

  int64_t Read(void* buf, int64_t n) override {
    // A broken read returns -1 without reaching the wrapped file.
    if (owner_.Hit(fkRead, path_)) return -1;
    return inner_->Read(buf, n);
  }
  int64_t Write(const void* buf, int64_t n) override {
    if (owner_.Hit(fkWrite, path_)) {
      // noSpace_ only ever turns on. After one write has failed as a full disk, NoSpace stays true
      // for the rest of the file's life.
      noSpace_ = noSpace_ || owner_.FailsWithNoSpace();
      return -1;
    }
    // Only writes that the FailAt check let through reach WriteRoom, and each of them counts once
    // toward the disk-full schedule.
    const int64_t room = owner_.WriteRoom(path_, n);
    if (room < n) noSpace_ = true;
    if (room < 0) return -1;
    // A 1000-byte write at the full point has room 500, so only 500 bytes reach the wrapped file
    // and its short count is returned. A 1-byte write has room 0 and returns 0.
    if (room == 0 && n > 0) return 0;
    return inner_->Write(buf, room);
  }
  bool Seek(int64_t offset) override { return inner_->Seek(offset); }
  int64_t Size() override { return inner_->Size(); }
  bool Truncate(int64_t size) override { return inner_->Truncate(size); }
  bool Close() override {
    // The wrapped file is closed first, so it is really closed even when the close is then
    // reported as failed. Only files opened for writing are counted as fkClose.
    const bool closed = inner_->Close();
    if (writing_ && owner_.Hit(fkClose, path_)) {
      noSpace_ = noSpace_ || owner_.FailsWithNoSpace();
      return false;
    }
    return closed;
  }
  bool Sync() override { return !owner_.Hit(fkSync, path_) && inner_->Sync(); }
  bool NoSpace() const override { return noSpace_ || inner_->NoSpace(); }

 private:
  TVxFaultPlatform& owner_;
  std::unique_ptr<IVxFile> inner_;
  std::string path_;
  bool writing_;
  bool noSpace_ = false;
};

}  // namespace

// inner_ is a reference, so the wrapped platform must outlive this object.
TVxFaultPlatform::TVxFaultPlatform(IVxPlatform* inner) : inner_(inner ? *inner : PosixPlatform()) {}

// failSeen_ restarts at 0, so n counts from this call independently of counts_.
void TVxFaultPlatform::FailAt(int n, unsigned kinds, bool noSpace) {
  failAt_ = n;
  failKinds_ = kinds;
  failNoSpace_ = noSpace;
  failSeen_ = 0;
}

void TVxFaultPlatform::DiskFullAt(int n) {
  fullAt_ = n;
  writesSeen_ = 0;
}

void TVxFaultPlatform::CrashAt(int n, unsigned kinds) {
  crashAt_ = n;
  crashKinds_ = kinds;
  // crashed_ is cleared so that the newly armed crash can fire.
  crashSeen_ = 0;
  crashed_ = false;
}

// links_ is left as SetLinks set it.
void TVxFaultPlatform::Reset() {
  for (int& c : counts_) c = 0;
  crashAt_ = 0;
  crashKinds_ = 0;
  crashSeen_ = 0;
  crashed_ = false;
  failAt_ = 0;
  failKinds_ = 0;
  failNoSpace_ = false;
  failSeen_ = 0;
  fullAt_ = 0;
  writesSeen_ = 0;
  fired_ = false;
  firedPath_.clear();
}

// Adds the counter of every kind whose bit is set; bits above the eleven kinds are ignored.
int TVxFaultPlatform::Count(unsigned kinds) const {
  int total = 0;
  for (int i = 0; i < kFaultKindCount; ++i)
    if (kinds & (1u << i)) total += counts_[i];
  return total;
}

bool TVxFaultPlatform::Hit(FaultKind kind, const std::string& path) {
  // Every call is counted, even after a crash or with nothing armed, so Count reflects attempted
  // operations.
  ++counts_[KindIndex(kind)];
  // The crash fires once, at the n-th hit among crashKinds_. A crash armed on fkRead marks
  // crashed_, but that read itself goes on; only the changing operations that follow fail.
  if (!crashed_ && crashAt_ > 0 && (crashKinds_ & kind) && ++crashSeen_ == crashAt_) {
    crashed_ = true;
    fired_ = true;
    firedKind_ = kind;
    firedPath_ = path;
  }
  // While crashed, changing operations return here before failSeen_ moves, so they do not count
  // toward FailAt.
  if (crashed_ && (kind & fkChanges)) return true;
  if (failAt_ <= 0 || !(failKinds_ & kind)) return false;
  // failSeen_ counts only armed kinds and keeps growing, so exactly one operation equals failAt_
  // and breaks.
  if (++failSeen_ != failAt_) return false;
  fired_ = true;
  firedKind_ = kind;
  firedPath_ = path;
  return true;
}

int64_t TVxFaultPlatform::WriteRoom(const std::string& path, int64_t n) {
  // With fullAt_ at 3, writes 1 and 2 get n, write 3 gets n / 2 and fires, and every later write
  // gets -1. Writes are counted only while this schedule is armed.
  if (fullAt_ <= 0) return n;
  ++writesSeen_;
  if (writesSeen_ < fullAt_) return n;
  if (writesSeen_ > fullAt_) return -1;  // nothing fits any more
  fired_ = true;
  firedKind_ = fkWrite;
  firedPath_ = path;
  return n / 2;
}

// Stat, Glob and ListFolder pass straight through, so they are neither counted nor broken, even
// after a crash.
FileAttrs TVxFaultPlatform::Stat(const std::string& path) { return inner_.Stat(path); }
std::vector<std::string> TVxFaultPlatform::Glob(const std::string& pattern) {
  return inner_.Glob(pattern);
}
std::vector<std::string> TVxFaultPlatform::ListFolder(const std::string& folder) {
  return inner_.ListFolder(folder);
}

std::unique_ptr<IVxFile> TVxFaultPlatform::Open(const std::string& path, OpenMode mode) {
  // A broken open returns nullptr before the wrapped platform is asked, so no file is created.
  if (Hit(mode == OpenMode::Read ? fkOpenRead : fkOpenWrite, path)) return nullptr;
  auto file = inner_.Open(path, mode);
  if (!file) return nullptr;
  // Any mode other than Read counts as writing, which decides whether Close can fail.
  return std::make_unique<TVxFaultFile>(*this, std::move(file), path, mode != OpenMode::Read);
}

bool TVxFaultPlatform::DeleteFile(const std::string& path) {
  // When Hit reports a failure, the wrapped platform is not called, so nothing on disk changes.
  // The same holds for the methods below.
  return !Hit(fkDelete, path) && inner_.DeleteFile(path);
}
bool TVxFaultPlatform::RemoveFolder(const std::string& path) {
  return !Hit(fkDelete, path) && inner_.RemoveFolder(path);
}
bool TVxFaultPlatform::CreateFolder(const std::string& path) {
  return !Hit(fkCreateFolder, path) && inner_.CreateFolder(path);
}
bool TVxFaultPlatform::Rename(const std::string& from, const std::string& to) {
  // The fault is recorded against the destination path.
  return !Hit(fkRename, to) && inner_.Rename(from, to);
}
bool TVxFaultPlatform::Link(const std::string& from, const std::string& to) {
  // Without links, Link fails before Hit, so it is neither counted nor able to fire.
  return links_ && !Hit(fkLink, to) && inner_.Link(from, to);
}
bool TVxFaultPlatform::SyncFileSystem(const std::string& path) {
  return !Hit(fkSync, path) && inner_.SyncFileSystem(path);
}
bool TVxFaultPlatform::SetMode(const std::string& path, uint32_t mode) {
  return !Hit(fkSetMode, path) && inner_.SetMode(path, mode);
}
// Never broken on purpose: callers ignore a refused owner.
bool TVxFaultPlatform::SetOwner(const std::string& path, uint32_t uid, uint32_t gid) {
  // After a crash, SetOwner fails without being counted, so the disk stays unchanged.
  return !crashed_ && inner_.SetOwner(path, uid, gid);
}
bool TVxFaultPlatform::SetReadOnly(const std::string& path, bool readOnly) {
  // Shares fkSetMode with SetMode, so both advance the same counters.
  return !Hit(fkSetMode, path) && inner_.SetReadOnly(path, readOnly);
}
int64_t TVxFaultPlatform::FileSize(const std::string& path, bool exclusive) {
  return inner_.FileSize(path, exclusive);
}

// Locks and mutexes are plain delegations, unaffected by any armed fault or crash.
std::unique_ptr<IVxHandle> TVxFaultPlatform::TryLockFile(const std::string& path) {
  return inner_.TryLockFile(path);
}
std::unique_ptr<IVxHandle> TVxFaultPlatform::HoldProgramLock(const std::string& path) {
  return inner_.HoldProgramLock(path);
}
std::unique_ptr<IVxHandle> TVxFaultPlatform::MakeMutex(const std::string& name,
                                                       bool& alreadyExists) {
  return inner_.MakeMutex(name, alreadyExists);
}

// Registry calls belong to no FaultKind and are never broken.
bool TVxFaultPlatform::RegReadString(RegRoot root, const std::string& key, const std::string& name,
                                     std::string& value) {
  return inner_.RegReadString(root, key, name, value);
}
bool TVxFaultPlatform::RegWriteString(RegRoot root, const std::string& key, const std::string& name,
                                      const std::string& value) {
  return inner_.RegWriteString(root, key, name, value);
}
bool TVxFaultPlatform::RegKeyExists(RegRoot root, const std::string& key) {
  return inner_.RegKeyExists(root, key);
}
bool TVxFaultPlatform::RegDeleteValue(RegRoot root, const std::string& key,
                                      const std::string& name) {
  return inner_.RegDeleteValue(root, key, name);
}
bool TVxFaultPlatform::RegDeleteKey(RegRoot root, const std::string& key) {
  return inner_.RegDeleteKey(root, key);
}

// Launching programs is delegated without counting.
int TVxFaultPlatform::Execute(const std::string& program, const std::vector<std::string>& args,
                              bool wait, const std::function<bool()>& pump, int* exitCode) {
  return inner_.Execute(program, args, wait, pump, exitCode);
}
bool TVxFaultPlatform::OpenDocument(const std::string& target) {
  return inner_.OpenDocument(target);
}
bool TVxFaultPlatform::RestartSession() { return inner_.RestartSession(); }

std::string TVxFaultPlatform::WindowsFolder() { return inner_.WindowsFolder(); }
std::string TVxFaultPlatform::SystemFolder() { return inner_.SystemFolder(); }
std::string TVxFaultPlatform::ShellFolder(int csidl) { return inner_.ShellFolder(csidl); }
std::string TVxFaultPlatform::CommonAppDataFolder() { return inner_.CommonAppDataFolder(); }
std::string TVxFaultPlatform::LocalAppDataFolder() { return inner_.LocalAppDataFolder(); }
std::string TVxFaultPlatform::TempFolder() { return inner_.TempFolder(); }
std::string TVxFaultPlatform::ProgramsFolder() { return inner_.ProgramsFolder(); }
std::string TVxFaultPlatform::DesktopFolder() { return inner_.DesktopFolder(); }
std::string TVxFaultPlatform::AutostartFolder() { return inner_.AutostartFolder(); }
std::string TVxFaultPlatform::LongPath(const std::string& path) { return inner_.LongPath(path); }
std::string TVxFaultPlatform::MachineName() { return inner_.MachineName(); }
std::string TVxFaultPlatform::LoginName() { return inner_.LoginName(); }
std::string TVxFaultPlatform::ExecutablePath() { return inner_.ExecutablePath(); }
// Version readers see the wrapped platform's answer.
std::string TVxFaultPlatform::FileVersion(const std::string& path) {
  return inner_.FileVersion(path);
}
uint64_t TVxFaultPlatform::TickCount() { return inner_.TickCount(); }
// Sleep and TickCount go to the wrapped platform, so tests keep its real timing.
void TVxFaultPlatform::Sleep(int milliseconds) { inner_.Sleep(milliseconds); }
void TVxFaultPlatform::SetFolderDialog(FolderDialog dialog) {
  inner_.SetFolderDialog(std::move(dialog));
}
std::optional<std::string> TVxFaultPlatform::BrowseForFolder(const std::string& start,
                                                             const std::string& title,
                                                             bool& confirmed) {
  // Folder dialogs pass through unchanged.
  return inner_.BrowseForFolder(start, title, confirmed);
}

}  // namespace vx
