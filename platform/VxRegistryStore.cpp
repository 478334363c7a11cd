// The registry store's files: where each root lives, reading a file, and the
// locked, atomic rewrite (temporary file, fsync, rename).
#include "platform/VxRegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/VxPosixEnv.h"

namespace vx {

namespace {

struct RootNames {
  const char* name;  // as written in key paths
  const char* file;  // the root's file in the registry folder
};

RootNames NamesOf(RegRoot root) {
  switch (root) {
    case RegRoot::HKCU:
      return {"HKEY_CURRENT_USER", "HKCU.reg"};
    case RegRoot::HKCR:
      return {"HKEY_CLASSES_ROOT", "HKCR.reg"};
    case RegRoot::HKCC:
      return {"HKEY_CURRENT_CONFIG", "HKCC.reg"};
    case RegRoot::HKUS:
      return {"HKEY_USERS", "HKUS.reg"};
    case RegRoot::HKLM:
      break;
  }
  return {"HKEY_LOCAL_MACHINE", "HKLM.reg"};
}

// Reads to end of file in 64 KiB chunks and retries reads interrupted by a signal. Any other read
// error returns false, leaving in out whatever was read before it.
bool ReadWhole(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    out.append(buf, static_cast<size_t>(got));
  }
}

// A partial write carries on from done. A write that returns 0 counts as failure, so the loop
// cannot spin forever.
bool WriteWhole(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t put = ::write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Writes text to a temporary file beside file and renames it over file.
bool ReplaceFile(const std::string& file, const std::string& text) {
  struct stat old;
  // mkostemp creates the temporary file with mode 0600. It therefore takes the old file's
  // permission bits (07777 keeps setuid, setgid and sticky), or 0644 for a new file, so readers
  // keep their access after the rename.
  bool hadFile = ::stat(file.c_str(), &old) == 0;
  std::string temp = file + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, hadFile ? (old.st_mode & 07777) : 0644) == 0;
  // Only root can give the file another owner. An unprivileged writer leaves it owned by itself.
  if (ok && hadFile && ::geteuid() == 0) ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
  ok = ok && WriteWhole(fd, text) && ::fsync(fd) == 0;
  // close always runs, even after an earlier failure. Its result counts because a delayed write
  // error can first show up there.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  std::string folder = std::filesystem::path(file).parent_path().string();
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // makes the rename itself durable; best effort
    ::close(dirFd);
  }
  return true;
}

}  // namespace

const char* RegRootName(RegRoot root) { return NamesOf(root).name; }

std::string RegFullPath(RegRoot root, std::string_view key) {
  std::string path = RegRootName(root);
  size_t start = 0;
  // The loop runs while start <= size so that the last part is seen; empty parts are skipped.
  // Example: key "\Software\\X\" under HKLM appends Software and X, giving
  // "HKEY_LOCAL_MACHINE\Software\X". An empty key gives the root name alone.
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) path += "\\" + std::string(key.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

std::string RegistryFilePath(RegRoot root) {
  // A non-empty value serves every root. An empty result falls back to the per-root default
  // folders.
  std::string folder = EnvValue("VX_REGISTRY_DIR");
  if (folder.empty())
    folder = root == RegRoot::HKCU
                 ? XdgFolder("XDG_DATA_HOME", ".local/share/") + "brevant/registry"
                 : std::string("/var/lib/brevant/registry");
  return WithSlash(folder) + NamesOf(root).file;
}

bool LoadRegFile(const std::string& file, RegDocument& doc) {
  doc = RegDocument();
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file counts as success, with the document already reset to empty. Any other open
  // error fails.
  if (fd < 0) return errno == ENOENT;
  std::string text;
  bool ok = ReadWhole(fd, text);
  ::close(fd);
  // The document is replaced only after a full read, so a failed read leaves it empty.
  if (ok) doc = ParseRegText(text);
  return ok;
}

bool UpdateRegFile(const std::string& file, const std::function<bool(RegDocument&)>& change) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // Errors here are ignored through ec. A folder that could not be made shows up as the lock
  // file's open failing.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // The lock sits on a separate file because the data file is replaced by rename, and a lock on it
  // would stay with the old inode. flock needs no write access, so read-only suffices.
  int lockFd = ::open((file + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd < 0) return false;
  int rc;
  do rc = ::flock(lockFd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  bool ok = rc == 0;
  // A file we may not write fails the write, as a registry key without rights does.
  if (ok && ::access(file.c_str(), W_OK) != 0 && errno != ENOENT) ok = false;
  RegDocument doc;
  // The file is loaded only after the lock is held, so change sees every earlier write. change is
  // skipped if loading fails, and a false from change leaves the file untouched.
  ok = ok && LoadRegFile(file, doc) && change(doc) && ReplaceFile(file, FormatRegText(doc));
  ::close(lockFd);  // drops the flock
  return ok;
}

}  // namespace vx
