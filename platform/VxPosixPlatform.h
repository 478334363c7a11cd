// The POSIX implementation of the platform layer (private to platform/). Its
// methods are spread over one file per concern: files, locks, programs,
// folders, registry and file versions.
#pragma once
#include <sys/types.h>

#include <mutex>
#include <vector>

#include "platform/VxPlatform.h"

namespace vx {

class VxPosixPlatform : public IVxPlatform {
 public:
  // Files and folders (VxPosixFiles.cpp).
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

  // Locks and the single-instance mutex (VxPosixLocks.cpp).
  int64_t FileSize(const std::string& path, bool exclusive) override;
  std::unique_ptr<IVxHandle> TryLockFile(const std::string& path) override;
  std::unique_ptr<IVxHandle> HoldProgramLock(const std::string& path) override;
  std::unique_ptr<IVxHandle> MakeMutex(const std::string& name, bool& alreadyExists) override;

  // Registry (VxPosixRegistry.cpp, over VxRegistryStore).
  bool RegReadString(RegRoot root, const std::string& key, const std::string& name,
                     std::string& value) override;
  bool RegWriteString(RegRoot root, const std::string& key, const std::string& name,
                      const std::string& value) override;
  bool RegKeyExists(RegRoot root, const std::string& key) override;
  bool RegDeleteValue(RegRoot root, const std::string& key, const std::string& name) override;
  bool RegDeleteKey(RegRoot root, const std::string& key) override;

  // Programs (VxPosixProcess.cpp).
  int Execute(const std::string& program, const std::vector<std::string>& args, bool wait,
              const std::function<bool()>& pump, int* exitCode = nullptr) override;
  bool OpenDocument(const std::string& target) override;
  bool RestartSession() override;

  // Special folders and names (VxPosixFolders.cpp).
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
  uint64_t TickCount() override;
  void Sleep(int milliseconds) override;

  // File versions (VxFileVersion.cpp).
  std::string FileVersion(const std::string& path) override;

  // Folder dialog (VxPlatform.cpp).
  void SetFolderDialog(FolderDialog dialog) override;
  std::optional<std::string> BrowseForFolder(const std::string& start, const std::string& title,
                                             bool& confirmed) override;

 private:
  // Starts a program; the pid, or -1 when it could not be started.
  pid_t Spawn(const std::string& program, const std::vector<std::string>& args);
  // Reaps children started without waiting that have ended since.
  void ReapFinished();

  std::mutex dialogMutex_;
  FolderDialog dialog_;
  std::mutex childrenMutex_;
  std::vector<pid_t> unwaited_;
};

}  // namespace vx
