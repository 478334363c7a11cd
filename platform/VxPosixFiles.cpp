// Files and folders of the POSIX platform: attributes, case-insensitive
// wildcard search, listing, open files with checked reads and writes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/VxZipNames.h"
#include "platform/VxPosixPlatform.h"

namespace vx {

namespace {

class PosixFile : public IVxFile {
 public:
  // cutFrom >= 0 (OpenMode::Replace): the size the file had when opened. What
  // lies past the last byte written is old data; it is cut at Close, or as soon
  // as a seek or a truncation could bring it back into the file's new contents.
  explicit PosixFile(int fd, int64_t cutFrom = -1) : fd_(fd), cutFrom_(cutFrom) {}
  ~PosixFile() override { Close(); }

  int64_t Read(void* buf, int64_t n) override {
    int64_t done = 0;
    while (fd_ >= 0 && done < n) {
      ssize_t got = ::read(fd_, static_cast<char*>(buf) + done, static_cast<size_t>(n - done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += got;
    }
    return fd_ >= 0 ? done : -1;
  }

  int64_t Write(const void* buf, int64_t n) override {
    if (fd_ < 0) return -1;
    int64_t done = 0;
    bool failed = false;
    while (done < n) {
      ssize_t put =
          ::write(fd_, static_cast<const char*>(buf) + done, static_cast<size_t>(n - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        failed = put < 0;
        if (failed) NoteError();
        break;
      }
      done += put;
    }
    position_ += done;
    end_ = std::max(end_, position_);
    return failed && done == 0 ? -1 : done;
  }

  bool Seek(int64_t offset) override {
    if (fd_ < 0 || (offset > end_ && !DropOldData()) || ::lseek(fd_, offset, SEEK_SET) < 0)
      return false;
    position_ = offset;
    return true;
  }

  int64_t Size() override {
    if (fd_ >= 0 && cutFrom_ >= 0) return end_;
    struct stat st;
    return (fd_ >= 0 && ::fstat(fd_, &st) == 0) ? st.st_size : -1;
  }

  bool Truncate(int64_t size) override {
    if (fd_ < 0 || !DropOldData() || ::ftruncate(fd_, size) != 0) return false;
    end_ = size;
    return true;
  }

  bool Close() override {
    if (fd_ < 0) return !failed_;
    if (!DropOldData()) failed_ = true;
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR) {
      failed_ = true;
      NoteError();  // a network file system may report a full disk only here
    }
    return !failed_;
  }

  bool Sync() override {
    if (fd_ < 0 || !DropOldData()) return false;
    while (::fdatasync(fd_) != 0) {
      if (errno == EINTR) continue;
      NoteError();
      return false;
    }
    return true;
  }

  bool NoSpace() const override { return noSpace_; }

 private:
  // Cuts the old data past the last byte written; from then on the file is
  // just what was written, as with OpenMode::Write.
  bool DropOldData() {
    if (cutFrom_ > end_ && ::ftruncate(fd_, end_) != 0) return false;
    cutFrom_ = -1;
    return true;
  }

  void NoteError() { noSpace_ = noSpace_ || errno == ENOSPC || errno == EDQUOT; }

  int fd_;
  int64_t cutFrom_;
  int64_t position_ = 0;  // where the next write goes (Replace never appends)
  int64_t end_ = 0;       // one past the last byte written
  bool failed_ = false;
  bool noSpace_ = false;
};

}  // namespace

FileAttrs VxPosixPlatform::Stat(const std::string& path) {
  FileAttrs a;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return a;
  a.exists = true;
  a.isDirectory = S_ISDIR(st.st_mode);
  a.mode = st.st_mode & 07777;
  a.readOnly = (st.st_mode & S_IWUSR) == 0;
  a.uid = static_cast<uint32_t>(st.st_uid);
  a.gid = static_cast<uint32_t>(st.st_gid);
  a.size = a.isDirectory ? 0 : st.st_size;
  a.device = static_cast<uint64_t>(st.st_dev);
  a.inode = static_cast<uint64_t>(st.st_ino);
  return a;
}

std::vector<std::string> VxPosixPlatform::ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> VxPosixPlatform::Glob(const std::string& pattern) {
  size_t slash = pattern.rfind('/');
  std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  const std::string mask = pattern.substr(folder.size());
  if (mask.empty()) return {};
  std::vector<std::string> found;
  for (const std::string& name : ListFolder(folder))
    if (MatchesWildcard(name, mask)) found.push_back(folder + name);
  return found;
}

std::unique_ptr<IVxFile> VxPosixPlatform::Open(const std::string& path, OpenMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::Write:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::Append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case OpenMode::Replace:
      flags |= O_WRONLY | O_CREAT;
      break;
    case OpenMode::CreateNew:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  // Only a read can open a folder (the other modes write and fail with
  // EISDIR); a replaced file's old size tells Close what to cut.
  struct stat st = {};
  if ((mode == OpenMode::Read || mode == OpenMode::Replace) &&
      (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, mode == OpenMode::Replace ? int64_t{st.st_size} : -1);
}

bool VxPosixPlatform::DeleteFile(const std::string& path) {
  // unlink never removes a folder on Linux (EISDIR); a link is removed itself.
  return ::unlink(path.c_str()) == 0;
}

bool VxPosixPlatform::RemoveFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool VxPosixPlatform::CreateFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

bool VxPosixPlatform::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool VxPosixPlatform::Link(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str()) == 0;
}

bool VxPosixPlatform::SyncFileSystem(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::syncfs(fd) == 0;
  ::close(fd);
  return synced;
}

bool VxPosixPlatform::SetMode(const std::string& path, uint32_t mode) {
  return ::chmod(path.c_str(), mode & 07777) == 0;
}

bool VxPosixPlatform::SetOwner(const std::string& path, uint32_t uid, uint32_t gid) {
  return ::chown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0;
}

bool VxPosixPlatform::SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return ::chmod(path.c_str(), mode) == 0;
}

}  // namespace vx
