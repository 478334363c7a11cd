// Progress and speed texts of a download.
#include "transfer/uVxDownloadProgress.h"

#include "common/VxUserTexts.h"

namespace vx {

std::string SpeedText(int64_t bytes, uint64_t elapsedMs) {
  // Bytes per second: 1048576 bytes in 500 ms give 2097152, which is shown through FormatFileSize.
  const double speed = elapsedMs == 0 ? 0.0 : static_cast<double>(bytes) / (elapsedMs / 1000.0);
  return "   " + FormatFileSize(static_cast<int64_t>(speed)) + "/s";
}

void TVxDownloadProgress::Start(int64_t remoteSize, int64_t position) {
  remote_ = remoteSize;
  position_ = position;
  shown_ = Percent(remote_, position_);
  // Sampling restarts with each download, so no speed carries over from an earlier file.
  sampleBytes_ = -1;
  sampleTime_ = 0;
}

std::string TVxDownloadProgress::StartText() const {
  return "Descargando... (" + std::to_string(shown_) + " %)";
}

std::string TVxDownloadProgress::Add(int64_t n, uint64_t now) {
  position_ += n;
  const int percent = Percent(remote_, position_);
  if (percent == shown_) {
    if (sampleBytes_ >= 0) sampleBytes_ += n;
    return std::string();
  }
  std::string speed;
  // The first percentage change only starts the sample and shows no speed; from the second change
  // on, the speed covers the bytes and ticks since the previous change.
  if (sampleBytes_ < 0) {
    sampleTime_ = now;
    sampleBytes_ = n;
  } else {
    sampleBytes_ += n;
    speed = SpeedText(sampleBytes_, now - sampleTime_);
    sampleBytes_ = 0;
    sampleTime_ = now;
  }
  shown_ = percent;
  return "@Descargando... (" + std::to_string(percent) + " %)" + speed;
}

}  // namespace vx
