// File version of a program file: our ELF version note, or the version
// resource of a Windows PE file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/VxPosixPlatform.h"
#include "platform/VxVersionReaders.h"

namespace vx {

namespace {

// Files above this size are not read (no program file is that large).
constexpr int64_t kMaxVersionFileSize = int64_t{512} << 20;

bool ReadSmallFile(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxVersionFileSize;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the file shrank: parse what was read
      done += static_cast<size_t>(got);
    }
    bytes.resize(done);
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string VxPosixPlatform::FileVersion(const std::string& path) {
  std::string bytes;
  if (!ReadSmallFile(path, bytes)) return "";
  if (bytes.compare(0, 4,
                    "\x7f"
                    "ELF") == 0)
    return ReadElfVersionNote(bytes);
  return ReadPeFileVersion(bytes);
}

}  // namespace vx
