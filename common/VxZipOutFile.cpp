// Extracted files written through a temporary name and a rename.
#include "common/VxZipOutFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace vx::zipimpl {

namespace {

std::string SystemText(const char* what, int err) {
  return std::string(what) + ": " + strerror(err);
}

// Same folder as the target, so the rename in Commit stays within one file system. The pid, the
// process-wide counter and the per-thread random part keep names apart across processes and
// threads. For example, "d/a.txt" gives "d/.vxunzip-<pid>-<n>-<r>.part".
std::string TempNameIn(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  return folder + ".vxunzip-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random() % 1000000) + ".part";
}

}  // namespace

TOutFile::~TOutFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool TOutFile::Open(std::string& error) {
  // O_EXCL makes an existing name fail with EEXIST, the only error that leads to another try, up
  // to 100.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempNameIn(target_);
    // Private until complete; Commit gives the file its own bits.
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      temp_ = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  // errno still holds the result of the last open.
  error = SystemText("no se puede crear el archivo", errno);
  return false;
}

bool TOutFile::Write(const char* data, size_t size, std::string& error) {
  while (size > 0) {
    ssize_t n = write(fd_, data, size);
    // An interrupted write is retried; a write of zero bytes is reported as ENOSPC.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = SystemText("error de escritura", n < 0 ? errno : ENOSPC);
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool TOutFile::Commit(mode_t mode, time_t mtime, std::string& error, std::string& warning) {
  if (fchmod(fd_, mode) != 0) warning = SystemText("permisos no restaurados", errno);
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  // Only the first warning is kept. Access and modification times both get the entry's time.
  if (futimens(fd_, times) != 0 && warning.empty())
    warning = SystemText("fecha no restaurada", errno);
  int rc = close(fd_);
  // Cleared before the result is checked, so the destructor never closes the descriptor again.
  fd_ = -1;
  if (rc != 0) {
    error = SystemText("error al cerrar el archivo", errno);
    return false;
  }
  // rename replaces an existing target. On failure temp_ stays set, so the destructor removes the
  // temporary file.
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    error = SystemText("no se puede reemplazar el archivo", errno);
    return false;
  }
  // Cleared so the destructor leaves the renamed file in place.
  temp_.clear();
  return true;
}

}  // namespace vx::zipimpl
