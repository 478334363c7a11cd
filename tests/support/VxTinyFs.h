// A really full disk for tests: a small file system of its own (tmpfs with a
// size limit) mounted on a folder for the life of the object. Mounting needs
// the right to mount (root); where it is refused the test skips itself.
#pragma once
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vxtest {

class TinyFileSystem {
 public:
  // folder (created when missing) becomes a file system of 'size' ("1m", "512k").
  TinyFileSystem(const std::string& folder, const std::string& size) : folder_(folder) {
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + size + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~TinyFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  // Bytes still free for files.
  int64_t FreeBytes() const {
    struct statvfs st;
    return ::statvfs(folder_.c_str(), &st) == 0 ? int64_t(st.f_bavail) * int64_t(st.f_frsize) : -1;
  }
  int64_t SizeBytes() const {
    struct statvfs st;
    return ::statvfs(folder_.c_str(), &st) == 0 ? int64_t(st.f_blocks) * int64_t(st.f_frsize) : -1;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Content that no compression shrinks, so that a pack holding it is as large as it.
inline std::string Incompressible(size_t size, uint32_t seed = 1) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

}  // namespace vxtest

// Skips the test when the small file system could not be mounted.
#define VX_SKIP_WITHOUT(tinyFs) \
  if (!(tinyFs).Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)"
