// Inside the zip component: one extracted file, written under a temporary name beside its
// target and renamed into place only when complete, so a failed entry never leaves a file that
// looks whole.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <string>

namespace vx::zipimpl {

class TOutFile {
 public:
  explicit TOutFile(std::string target) : target_(std::move(target)) {}
  TOutFile(const TOutFile&) = delete;
  TOutFile& operator=(const TOutFile&) = delete;
  ~TOutFile();  // removes the temporary file unless committed

  // Each returns false with a reason in error.
  bool Open(std::string& error);
  bool Write(const char* data, size_t size, std::string& error);
  // Closes and renames over the target. The permission bits and the time are applied first;
  // failing to apply them is reported in warning, not as a failure.
  bool Commit(mode_t mode, time_t mtime, std::string& error, std::string& warning);

 private:
  std::string target_, temp_;
  int fd_ = -1;
};

}  // namespace vx::zipimpl
