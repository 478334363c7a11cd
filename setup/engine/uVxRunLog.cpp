// The run log of an update.
#include "engine/uVxRunLog.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "common/VxError.h"
#include "common/VxText.h"
#include "platform/VxPlatform.h"

namespace vx {

namespace {

std::string Line(const std::string& stamp, const std::string& code, const std::string& text) {
  // Doubling every ">" of the code leaves the first single ">" as the separator: code "A>B" gives
  // "[stamp]A>>B>text". The text is not escaped.
  return "[" + stamp + "]" + ReplaceAll(code, ">", ">>") + ">" + text + "\r\n";
}

}  // namespace

void TVxRunLog::Add(const std::string& code, const std::string& text) {
  Add(std::time(nullptr), code, text);
}

// The stamp is formatted only when the second changes. A line that does not fit in the last
// block's capacity starts a new block reserved for max(kBlockBytes, line size), so an overlong
// line gets a block of its own.
void TVxRunLog::Add(std::time_t when, const std::string& code, const std::string& text) {
  if (when != stampTime_) {
    stampTime_ = when;
    stamp_ = FormatDateTime(when);
  }
  const std::string line = Line(stamp_, code, text);
  if (blocks_.empty() || blocks_.back().size() + line.size() > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, line.size()));
  }
  blocks_.back() += line;
}

std::string TVxRunLog::FormatDateTime(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// Formats its own date-time and leaves the cached stamp of Add untouched, which is what a static
// method needs.
std::string TVxRunLog::FormatRecord(const Record& record) {
  return Line(FormatDateTime(record.when), record.code, record.text);
}

std::string TVxRunLog::Text() const {
  std::string all;
  for (const std::string& block : blocks_) all += block;
  return all;
}

void TVxRunLog::SaveToFile(const std::string& path) const {
  auto file = Platform().Open(path, OpenMode::Write);
  if (!file) Raise("No se puede crear el archivo " + path + ".");
  bool written = true;
  for (const std::string& block : blocks_) {
    const int64_t size = static_cast<int64_t>(block.size());
    // After a short write the && skips every later block, yet the file is still closed before
    // raising.
    written = written && file->Write(block.data(), size) == size;
  }
  if (!file->Close() || !written) Raise("No se puede escribir el archivo " + path + ".");
}

std::string RunLogPath(const std::string& base) { return base + "_" + LogMachinePart() + ".log"; }

void KeepPreviousLog(const std::string& path) {
  // A log that cannot be moved aside is written over: the new run matters most.
  if (Platform().Stat(path).exists) Platform().Rename(path, path + ".1");
}

std::string LogMachinePart() {
  std::string part = Trim(Platform().MachineName());
  if (part.empty()) part = Trim(Platform().LoginName());
  if (part.empty()) {
    std::random_device rd;
    // With this random fallback each run gets a different file name, so KeepPreviousLog finds no
    // earlier log to keep.
    part = std::to_string(std::uniform_int_distribution<int>(0, 2147483646)(rd));
  }
  // The part becomes a file name: no folder separators.
  return ReplaceAll(part, "/", "_");
}

}  // namespace vx
