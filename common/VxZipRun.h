// Inside the zip component: the bookkeeping of one run (byte progress, abort, skips, warnings,
// failure text) and the owner of an open libzip archive. Used only by the VxZip*.cpp units.
#pragma once
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/VxZip.h"

namespace vx::zipimpl {

class TRunState {
 public:
  explicit TRunState(TVxZip& zip) : zip_(zip) {}

  // Sets the byte total of the run and raises the first progress event (0 %).
  void Begin(uint64_t totalBytes);
  // Counts processed bytes; raises OnGlobalStatus whenever the whole percentage grows.
  void Advance(uint64_t bytes);
  bool Aborted() const { return zip_.Abort.load(); }

  void Skip(const std::string& name, int reason);
  void Warn(const std::string& name, const std::string& text);

  // End of a run that was not refused: 100 %, OnProcessCompleted, then 527, 526 or 0.
  int Finish();
  // End of a failed run: remembers the text, raises OnProcessCompleted, returns the number.
  int Fail(int code, const std::string& text);
  int Aborted518() { return Fail(kZipAborted, "Operación interrumpida."); }

  const std::string& ErrorText() const { return error_; }

 private:
  void Emit(int percent);
  TVxZip& zip_;
  uint64_t total_ = 0, done_ = 0;
  int last_ = -1;
  bool skipped_ = false, warned_ = false;
  std::string error_;
};

// An open archive, discarded (left unchanged) unless Close() succeeded.
class TArchive {
 public:
  TArchive() = default;
  TArchive(const TArchive&) = delete;
  TArchive& operator=(const TArchive&) = delete;
  ~TArchive() {
    if (za_) zip_discard(za_);
  }
  // Opens with zip_open flags; on failure returns the libzip error code (0 on success).
  int Open(const std::string& path, int flags);
  // Opens read-only through a stream with a large buffer (libzip reads in small pieces).
  int OpenForReading(const std::string& path);
  zip_t* get() const { return za_; }
  // Writes the changes (through libzip's temporary file and rename); false keeps the archive
  // open so that its error can be read, and the destructor discards it.
  bool Close();

 private:
  std::unique_ptr<char[]> streamBuffer_;  // freed after zip_discard closed the stream
  zip_t* za_ = nullptr;
};

// libzip error code -> our result number, for errors met while opening the archive and while
// reading an entry's data.
int OpenErrorResult(int zipError);
int EntryErrorResult(int zipError);
std::string ZipErrorText(int zipError, int systemError);
std::string ZipErrorText(zip_error_t* error);

// The three runs (exceptions pass through to TVxZip, which counts them as 999).
int ExtractOrTest(TVxZip& zip, bool testOnly, std::string& error);
int Compress(TVxZip& zip, std::string& error);

}  // namespace vx::zipimpl
