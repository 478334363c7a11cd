// Test helper: holds a program lock, a classic fcntl read lock or the
// single-instance mutex until its standard input closes or it is killed.
//   vx-lockholder --program-lock <file>   the lock a running program holds
//   vx-lockholder --classic-lock <file>   a plain fcntl F_RDLCK, as program authors write it
//   vx-lockholder --mutex <name>          the single-instance mutex
// Prints "ready" once it holds it; "exists" (exit 2) or "failed" (exit 1) otherwise.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/VxPlatform.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vx-lockholder --program-lock <file> | --classic-lock <file> | --mutex "
               "<name>\n");
  return 64;
}

bool ClassicReadLock(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_SETLK, &fl) == 0;  // the descriptor stays open until exit
}

void WaitForEndOfInput() {
  char buf[256];
  for (;;) {
    ssize_t got = ::read(0, buf, sizeof buf);
    if (got == 0 || (got < 0 && errno != EINTR)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  std::string mode = argv[1];
  std::unique_ptr<vx::IVxHandle> held;
  if (mode == "--program-lock") {
    held = vx::Platform().HoldProgramLock(argv[2]);
    if (!held) return std::puts("failed"), 1;
  } else if (mode == "--classic-lock") {
    if (!ClassicReadLock(argv[2])) return std::puts("failed"), 1;
  } else if (mode == "--mutex") {
    bool exists = false;
    held = vx::Platform().MakeMutex(argv[2], exists);
    if (!held) return std::puts(exists ? "exists" : "failed"), exists ? 2 : 1;
  } else {
    return Usage();
  }
  std::puts("ready");
  std::fflush(stdout);
  WaitForEndOfInput();
  return 0;
}
