// The operating-system layer: every facility the engine needs from the system
// sits behind IVxPlatform, so tests can swap in a recording or failing one.
// Paths use "/" throughout. Every location can be redirected by a VX_*
// environment variable (see VxPosixPlatform.cpp), so tests never touch the real
// home, desktop or registry.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// ---- files ---------------------------------------------------------------

struct FileAttrs {
  bool exists = false;
  bool isDirectory = false;
  bool readOnly = false;  // no write permission for the owner
  uint32_t mode = 0;      // permission bits
  uint32_t uid = 0;       // owner (user and group)
  uint32_t gid = 0;
  int64_t size = 0;
  // Identity of the file (0 when unknown): two paths with the same non-zero
  // device and inode are one file.
  uint64_t device = 0;
  uint64_t inode = 0;
};

// An open file. Read/Write return the bytes moved, or -1 on error; a Write
// that moves fewer bytes than asked is a short write (full disk).
class IVxFile {
 public:
  virtual ~IVxFile() = default;
  virtual int64_t Read(void* buf, int64_t n) = 0;
  virtual int64_t Write(const void* buf, int64_t n) = 0;
  virtual bool Seek(int64_t offset) = 0;
  virtual int64_t Size() = 0;
  virtual bool Truncate(int64_t size) = 0;
  virtual bool Close() = 0;  // flushes; false when the data could not be written
  // Pushes what was written to the disk (fdatasync) before it returns: what a
  // journal needs before the change it describes may happen.
  virtual bool Sync() { return true; }
  // Whether a write or the close failed because the disk (or the user's quota)
  // is full, so that the caller can say so rather than report a general failure.
  virtual bool NoSpace() const { return false; }
};

enum class OpenMode {
  Read,       // existing file, read only
  Write,      // create or truncate, write only
  ReadWrite,  // existing file, read and write
  Append,     // create when missing, write at the end
  // Create when missing, write only from the start; Close cuts what lies past
  // the last byte written. Ends like Write, but an existing file is never
  // emptied first (the file system need not push it to disk at Close).
  Replace,
  // Create a new file, write only; fails when the name exists (whatever it
  // names, a symbolic link included).
  CreateNew,
};

// ---- registry ------------------------------------------------------------

enum class RegRoot { HKLM, HKCU, HKCR, HKCC, HKUS };

// ---- held locks ----------------------------------------------------------

// A held lock or mutex; released when destroyed.
class IVxHandle {
 public:
  virtual ~IVxHandle() = default;
};

// ---- the platform --------------------------------------------------------

class IVxPlatform {
 public:
  virtual ~IVxPlatform() = default;

  // Files and folders. Paths use "/".
  virtual FileAttrs Stat(const std::string& path) = 0;  // no wildcards
  virtual std::vector<std::string> Glob(
      const std::string& pattern) = 0;  // '*' and '?' in the last part, case-insensitive
  virtual std::vector<std::string> ListFolder(
      const std::string& folder) = 0;  // names only, no "." or ".."
  virtual std::unique_ptr<IVxFile> Open(const std::string& path,
                                        OpenMode mode) = 0;  // nullptr on failure
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual bool RemoveFolder(const std::string& path) = 0;                   // empty folders only
  virtual bool CreateFolder(const std::string& path) = 0;                   // one level
  virtual bool Rename(const std::string& from, const std::string& to) = 0;  // replaces 'to'
  // A second name for an existing file (a hard link); fails when 'to' exists,
  // or the two lie on different file systems, or the file system has none.
  virtual bool Link(const std::string& /*from*/, const std::string& /*to*/) { return false; }
  // Pushes everything written on the file system that holds path to the disk.
  virtual bool SyncFileSystem(const std::string& /*path*/) { return true; }
  virtual bool SetMode(const std::string& path, uint32_t mode) = 0;
  // Gives the file this owner; false when the process may not (not root, or
  // not the owner and a member of the group).
  virtual bool SetOwner(const std::string& path, uint32_t uid, uint32_t gid) = 0;
  virtual bool SetReadOnly(const std::string& path, bool readOnly) = 0;
  // Size when the file can be opened for reading (exclusive: also no other
  // process holds the program lock on it, see TryLockFile); -1 when it exists
  // but cannot be opened that way; -2 when it does not exist.
  virtual int64_t FileSize(const std::string& path, bool exclusive) = 0;

  // The lock protocol of program lock files. A running program holds a shared
  // record lock on its lock file; the updater's exclusive open is a
  // non-blocking write lock on the whole file. nullptr when the file is in use
  // or missing.
  virtual std::unique_ptr<IVxHandle> TryLockFile(const std::string& path) = 0;
  // What a program does while it runs (tests and the sample program use it).
  virtual std::unique_ptr<IVxHandle> HoldProgramLock(const std::string& path) = 0;

  // Single-instance mutex, machine-wide. nullptr with alreadyExists=true when
  // another process holds it; nullptr with alreadyExists=false on failure.
  virtual std::unique_ptr<IVxHandle> MakeMutex(const std::string& name, bool& alreadyExists) = 0;

  // Registry store. Key paths use "\\"; names compare without case.
  virtual bool RegReadString(RegRoot root, const std::string& key, const std::string& name,
                             std::string& value) = 0;  // name "" = default value
  virtual bool RegWriteString(RegRoot root, const std::string& key, const std::string& name,
                              const std::string& value) = 0;  // creates the key
  virtual bool RegKeyExists(RegRoot root, const std::string& key) = 0;
  virtual bool RegDeleteValue(RegRoot root, const std::string& key, const std::string& name) = 0;
  virtual bool RegDeleteKey(RegRoot root, const std::string& key) = 0;  // with its subkeys

  // Programs. Starts program with args, working folder = the program's folder.
  // With wait, polls until it ends, calling pump() between polls; pump
  // returning false stops waiting. Returns 0 when started, -1 otherwise;
  // exitCode (when given and waited for) receives the program's exit status.
  virtual int Execute(const std::string& program, const std::vector<std::string>& args, bool wait,
                      const std::function<bool()>& pump, int* exitCode = nullptr) = 0;
  // Opens a document or URL with the desktop's handler (xdg-open).
  virtual bool OpenDocument(const std::string& target) = 0;
  // Restart of the session (VX_REBOOT_COMMAND, default "systemctl reboot").
  virtual bool RestartSession() = 0;

  // Special folders, each ending with "/"; empty when unknown.
  virtual std::string WindowsFolder() = 0;         // VX_WINDOWS_DIR
  virtual std::string SystemFolder() = 0;          // VX_SYSTEM_DIR
  virtual std::string ShellFolder(int csidl) = 0;  // shell folders below 50; "" when none
  virtual std::string CommonAppDataFolder() = 0;   // VX_COMMON_APPDATA
  virtual std::string LocalAppDataFolder() = 0;    // VX_LOCAL_APPDATA
  virtual std::string TempFolder() = 0;            // VX_TEMP_DIR
  virtual std::string ProgramsFolder() = 0;        // VX_PROGRAMS_DIR
  virtual std::string DesktopFolder() = 0;         // VX_DESKTOP_DIR
  virtual std::string AutostartFolder() = 0;       // VX_AUTOSTART_DIR
  // Long form of a path (resolves symbolic links of existing parts).
  virtual std::string LongPath(const std::string& path) = 0;

  virtual std::string MachineName() = 0;     // "" on failure
  virtual std::string LoginName() = 0;       // "" on failure
  virtual std::string ExecutablePath() = 0;  // full path of the running program
  // "FileVersion" of a Windows PE version resource, or our ELF version note; "" when none.
  virtual std::string FileVersion(const std::string& path) = 0;
  virtual uint64_t TickCount() = 0;  // milliseconds, monotonic
  virtual void Sleep(int milliseconds) = 0;

  // Folder dialog. Returns the folder the dialog ended on (confirmed tells
  // whether the user confirmed); nullopt when no dialog could be shown.
  using FolderDialog = std::function<std::optional<std::string>(
      const std::string& start, const std::string& title, bool& confirmed)>;
  virtual void SetFolderDialog(FolderDialog dialog) = 0;
  virtual std::optional<std::string> BrowseForFolder(const std::string& start,
                                                     const std::string& title, bool& confirmed) = 0;
};

// The platform of this process (the POSIX one unless a test installs another).
IVxPlatform& Platform();
// Installs p (not owned); nullptr restores the default. Returns the previous one.
IVxPlatform* SetPlatform(IVxPlatform* p);
// The real POSIX implementation.
IVxPlatform& PosixPlatform();

// Normalises a path from outside: every "\\" becomes "/", a leading drive
// letter ("C:") is dropped.
std::string NormalizePath(const std::string& path);

}  // namespace vx
