// Progress of a download as the window shows it: one status line per whole
// percentage, with the transfer speed measured between two such lines.
#pragma once
#include <cstdint>
#include <string>

namespace vx {

// "   " + the byte count text of bytes per second + "/s"; a speed of 0 when
// no time has passed.
std::string SpeedText(int64_t bytes, uint64_t elapsedMs);

class TVxDownloadProgress {
 public:
  // remoteSize: size of the whole file; position: bytes already present.
  void Start(int64_t remoteSize, int64_t position);
  int Shown() const { return shown_; }
  int64_t Position() const { return position_; }
  // "Descargando... (" + percentage + " %)", the first line of a download.
  std::string StartText() const;
  // n more bytes arrived at tick now (milliseconds). Returns the line to show
  // ("@Descargando... (p %)" with the speed once sampling has started), or ""
  // when the whole-number percentage did not change.
  std::string Add(int64_t n, uint64_t now);

 private:
  int64_t remote_ = 0;
  int64_t position_ = 0;
  int shown_ = 0;
  int64_t sampleBytes_ = -1;  // -1 until sampling has started
  uint64_t sampleTime_ = 0;
};

}  // namespace vx
