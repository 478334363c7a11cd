// Program lock files, the "file in use" test and the single-instance mutex.
//
// The lock protocol: a running program holds a shared record read lock
// (fcntl F_RDLCK, whole file) on its lock file for as long as it runs; the
// updater's exclusive open is a non-blocking write lock (F_WRLCK) on the whole
// file, which fails while any program holds its read lock, on this machine or
// on another one sharing the file over a file system with record locks.
//
// We take open file description locks (F_OFD_SETLK / F_OFD_GETLK): they
// belong to the open file, so closing another descriptor of the same file in
// this process does not drop them, and two opens in one process conflict like
// two processes do. They conflict with the classic fcntl locks that program
// authors take, so either kind of read lock keeps the updater out.
//
// The single-instance mutex is an abstract Unix socket named
// "\0brevant-mutex-<name>": the name is machine-wide (per network namespace),
// open to every user, and the kernel frees it when the holder dies.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/VxPosixPlatform.h"

namespace vx {

namespace {

// Closes its descriptor (and so drops what it holds) when destroyed.
class FdHandle : public IVxHandle {
 public:
  explicit FdHandle(int fd) : fd_(fd) {}
  ~FdHandle() override { ::close(fd_); }

 private:
  int fd_;
};

struct flock WholeFile(short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however the file grows
  return fl;
}

// Opens path and takes a non-blocking OFD lock of the given type on it.
std::unique_ptr<IVxHandle> OpenAndLock(const std::string& path, int openFlags, short type) {
  int fd = ::open(path.c_str(), openFlags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct flock fl = WholeFile(type);
  int rc;
  do rc = ::fcntl(fd, F_OFD_SETLK, &fl);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdHandle>(fd);
}

}  // namespace

std::unique_ptr<IVxHandle> VxPosixPlatform::TryLockFile(const std::string& path) {
  // A write lock needs write access: a lock file we may not open for writing
  // counts as in use.
  return OpenAndLock(path, O_RDWR, F_WRLCK);
}

std::unique_ptr<IVxHandle> VxPosixPlatform::HoldProgramLock(const std::string& path) {
  return OpenAndLock(path, O_RDONLY | O_CREAT, F_RDLCK);
}

int64_t VxPosixPlatform::FileSize(const std::string& path, bool exclusive) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return -2;
  if (S_ISDIR(st.st_mode)) return -1;  // a folder cannot be opened as a file
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  int64_t size = -1;
  if (::fstat(fd, &st) == 0) size = st.st_size;
  if (exclusive && size >= 0) {
    // Would a write lock be granted? Any lock held by another open of the
    // file (a program's read lock, an updater's write lock) says no.
    struct flock fl = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK) size = -1;
    // A program file that is running cannot be written (ETXTBSY): in use as well.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) {
      int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (probe >= 0)
        ::close(probe);
      else if (errno == ETXTBSY)
        size = -1;
    }
  }
  ::close(fd);
  return size;
}

std::unique_ptr<IVxHandle> VxPosixPlatform::MakeMutex(const std::string& name,
                                                      bool& alreadyExists) {
  alreadyExists = false;
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // VX_MUTEX_SCOPE keeps the mutexes of one sandbox (a test run) apart from
  // every other updater on the machine.
  const char* scope = std::getenv("VX_MUTEX_SCOPE");
  std::string abstractName = std::string("brevant-mutex-") +
                             (scope && *scope ? std::string(scope) + "-" : std::string()) + name;
  // Abstract names are bytes; one that does not fit is shortened by a hash.
  const size_t room = sizeof(addr.sun_path) - 1;
  if (abstractName.size() > room) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : abstractName) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    abstractName = abstractName.substr(0, room - 17) + "-" + hex;
  }
  std::memcpy(addr.sun_path + 1, abstractName.data(), abstractName.size());
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    alreadyExists = errno == EADDRINUSE;
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdHandle>(fd);
}

}  // namespace vx
