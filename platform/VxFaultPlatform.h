// A platform for tests that wraps another one and breaks chosen file
// operations on purpose: the N-th open, write, close, rename, delete, folder
// creation or mode change fails, or the N-th write finds the disk full (the
// file then reports NoSpace, as a real one does on ENOSPC).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/VxPlatform.h"

namespace vx {

// Kinds of file operation the fault platform counts (bit flags).
enum FaultKind : unsigned {
  fkOpenRead = 1u << 0,      // Open(..., Read)
  fkOpenWrite = 1u << 1,     // Open with any writing mode
  fkRead = 1u << 2,          // IVxFile::Read
  fkWrite = 1u << 3,         // IVxFile::Write
  fkClose = 1u << 4,         // IVxFile::Close of a file opened for writing (data lost)
  fkRename = 1u << 5,        // Rename
  fkDelete = 1u << 6,        // DeleteFile and RemoveFolder
  fkCreateFolder = 1u << 7,  // CreateFolder
  fkSetMode = 1u << 8,       // SetMode and SetReadOnly
  fkLink = 1u << 9,          // Link
  fkSync = 1u << 10,         // IVxFile::Sync and SyncFileSystem
  fkOpen = fkOpenRead | fkOpenWrite,
  // Every operation that changes what is on the disk.
  fkChanges = fkOpenWrite | fkWrite | fkClose | fkRename | fkDelete | fkCreateFolder | fkSetMode |
              fkLink | fkSync,
  fkAll = 0x7FFu,
};
inline constexpr int kFaultKindCount = 11;

class TVxFaultPlatform : public IVxPlatform {
 public:
  // Wraps inner (not owned); nullptr wraps the POSIX platform.
  explicit TVxFaultPlatform(IVxPlatform* inner = nullptr);

  // The n-th operation (from 1) among the given kinds, counted together from
  // now on, fails. n <= 0 disarms. With noSpace, a write or close that fails
  // this way reports a full disk (ENOSPC) rather than an input/output error.
  void FailAt(int n, unsigned kinds, bool noSpace = false);
  // The n-th write (from 1, counted from now on) writes only part of its
  // buffer and reports fewer bytes; every later write fails: the disk is full.
  void DiskFullAt(int n);
  // The process "dies" at the n-th operation (from 1) among the given kinds,
  // counted from now on: that operation and every later one that would change
  // the disk fail, so the disk stays as the crash left it (reads go on).
  void CrashAt(int n, unsigned kinds = fkChanges);
  bool Crashed() const { return crashed_; }
  // Without links every Link fails (uncounted), as when the undo folder lies
  // on another file system: backups are then copies.
  void SetLinks(bool available) { links_ = available; }
  // Disarms every fault and sets the counters to zero.
  void Reset();

  // Operations of the given kinds seen since the last Reset.
  int Count(unsigned kinds = fkAll) const;
  // Whether the fault armed by FailAt stands for a full disk.
  bool FailsWithNoSpace() const { return failNoSpace_; }
  // Whether an armed fault (or the disk-full write) has happened, and where.
  bool Fired() const { return fired_; }
  FaultKind FiredKind() const { return firedKind_; }
  const std::string& FiredPath() const { return firedPath_; }

  // Counts one operation of this kind on path; true when it must fail.
  bool Hit(FaultKind kind, const std::string& path);
  // For a write of n bytes: how many bytes the full disk still takes (n when
  // there is room), counting the write.
  int64_t WriteRoom(const std::string& path, int64_t n);

  // ---- IVxPlatform: everything is delegated; file operations may fail ----
  FileAttrs Stat(const std::string& path) override;
  std::vector<std::string> Glob(const std::string& pattern) override;
  std::vector<std::string> ListFolder(const std::string& folder) override;
  std::unique_ptr<IVxFile> Open(const std::string& path, OpenMode mode) override;
  bool DeleteFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Link(const std::string& from, const std::string& to) override;
  bool SyncFileSystem(const std::string& path) override;
  bool SetMode(const std::string& path, uint32_t mode) override;
  bool SetOwner(const std::string& path, uint32_t uid, uint32_t gid) override;
  bool SetReadOnly(const std::string& path, bool readOnly) override;
  int64_t FileSize(const std::string& path, bool exclusive) override;
  std::unique_ptr<IVxHandle> TryLockFile(const std::string& path) override;
  std::unique_ptr<IVxHandle> HoldProgramLock(const std::string& path) override;
  std::unique_ptr<IVxHandle> MakeMutex(const std::string& name, bool& alreadyExists) override;
  bool RegReadString(RegRoot root, const std::string& key, const std::string& name,
                     std::string& value) override;
  bool RegWriteString(RegRoot root, const std::string& key, const std::string& name,
                      const std::string& value) override;
  bool RegKeyExists(RegRoot root, const std::string& key) override;
  bool RegDeleteValue(RegRoot root, const std::string& key, const std::string& name) override;
  bool RegDeleteKey(RegRoot root, const std::string& key) override;
  int Execute(const std::string& program, const std::vector<std::string>& args, bool wait,
              const std::function<bool()>& pump, int* exitCode = nullptr) override;
  bool OpenDocument(const std::string& target) override;
  bool RestartSession() override;
  std::string WindowsFolder() override;
  std::string SystemFolder() override;
  std::string ShellFolder(int csidl) override;
  std::string CommonAppDataFolder() override;
  std::string LocalAppDataFolder() override;
  std::string TempFolder() override;
  std::string ProgramsFolder() override;
  std::string DesktopFolder() override;
  std::string AutostartFolder() override;
  std::string LongPath(const std::string& path) override;
  std::string MachineName() override;
  std::string LoginName() override;
  std::string ExecutablePath() override;
  std::string FileVersion(const std::string& path) override;
  uint64_t TickCount() override;
  void Sleep(int milliseconds) override;
  void SetFolderDialog(FolderDialog dialog) override;
  std::optional<std::string> BrowseForFolder(const std::string& start, const std::string& title,
                                             bool& confirmed) override;

 private:
  IVxPlatform& inner_;
  int counts_[kFaultKindCount] = {};
  int crashAt_ = 0;
  unsigned crashKinds_ = 0;
  int crashSeen_ = 0;
  bool crashed_ = false;
  bool links_ = true;
  int failAt_ = 0;
  unsigned failKinds_ = 0;
  bool failNoSpace_ = false;
  int failSeen_ = 0;
  int fullAt_ = 0;
  int writesSeen_ = 0;
  bool fired_ = false;
  FaultKind firedKind_ = fkOpenRead;
  std::string firedPath_;
};

// Installs a platform for the life of the scope and puts the previous one back.
class TVxPlatformScope {
 public:
  explicit TVxPlatformScope(IVxPlatform* p) : previous_(SetPlatform(p)) {}
  ~TVxPlatformScope() { SetPlatform(previous_); }
  TVxPlatformScope(const TVxPlatformScope&) = delete;
  TVxPlatformScope& operator=(const TVxPlatformScope&) = delete;

 private:
  IVxPlatform* previous_;
};

}  // namespace vx
