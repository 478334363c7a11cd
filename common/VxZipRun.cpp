// Bookkeeping of one zip run, the archive owner and the mapping of libzip errors to results.
#include "common/VxZipRun.h"

#include <algorithm>
#include <cstdio>

namespace vx::zipimpl {

// Emits 0 % at once, so listeners always get a starting event, even when totalBytes is 0.
void TRunState::Begin(uint64_t totalBytes) {
  total_ = totalBytes;
  done_ = 0;
  last_ = -1;
  Emit(0);
}

void TRunState::Advance(uint64_t bytes) {
  done_ += bytes;
  // With no byte total there is no percentage to compute, so progress stays at the 0 % from Begin
  // until Finish emits 100 %.
  if (total_ == 0) return;
  // The result is clamped to 100 because done_ may pass the total given to Begin. For example,
  // total 400 and done 250 give 62. Only a value above last_ is emitted, so events come at most
  // once per whole percent.
  int percent = int(std::min<uint64_t>(100, done_ * 100 / total_));
  if (percent > last_) Emit(percent);
}

void TRunState::Emit(int percent) {
  last_ = percent;
  // An unset handler just drops the event, here and in Skip and Warn.
  if (zip_.OnGlobalStatus) zip_.OnGlobalStatus(percent);
}

void TRunState::Skip(const std::string& name, int reason) {
  skipped_ = true;
  if (zip_.OnSkippingFile) zip_.OnSkippingFile(name, reason);
}

void TRunState::Warn(const std::string& name, const std::string& text) {
  warned_ = true;
  if (zip_.OnWarning) zip_.OnWarning(name, text);
}

int TRunState::Finish() {
  // Ensures exactly one closing 100 % event, even when the total was 0 or fewer bytes arrived than
  // announced.
  if (last_ < 100) Emit(100);
  if (zip_.OnProcessCompleted) zip_.OnProcessCompleted();
  // A skip outranks a warning: callers tolerate warnings, and must still see a skipped file.
  return skipped_ ? kZipSkipped : warned_ ? kZipWarnings : kZipOk;
}

int TRunState::Fail(int code, const std::string& text) {
  // A failed run never emits 100 %. The text is kept for ErrorText, and the code is returned
  // unchanged.
  error_ = text;
  if (zip_.OnProcessCompleted) zip_.OnProcessCompleted();
  return code;
}

int TArchive::Open(const std::string& path, int flags) {
  int err = 0;
  za_ = zip_open(path.c_str(), flags, &err);
  // A null archive with err still 0 becomes ZIP_ER_INTERNAL, so callers can rely on 0 meaning
  // success and any other value meaning failure.
  return za_ ? 0 : (err ? err : ZIP_ER_INTERNAL);
}

int TArchive::OpenForReading(const std::string& path) {
  constexpr size_t kStreamBuffer = size_t(1) << 20;
  FILE* stream = fopen(path.c_str(), "rbe");
  if (!stream) return ZIP_ER_OPEN;
  streamBuffer_.reset(new char[kStreamBuffer]);
  // setvbuf has to come before any input or output on the stream, which is why it directly follows
  // fopen.
  setvbuf(stream, streamBuffer_.get(), _IOFBF, kStreamBuffer);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
  // The stream is closed here only when no source was made. Once a source exists it owns the
  // stream, and freeing the source takes care of it.
  if (!source) fclose(stream);
  if (source) za_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (source && !za_) zip_source_free(source);
  int code = za_ ? 0 : zip_error_code_zip(&error);
  zip_error_fini(&error);
  return za_ ? 0 : (code ? code : ZIP_ER_INTERNAL);
}

bool TArchive::Close() {
  if (zip_close(za_) != 0) return false;
  za_ = nullptr;
  return true;
}

int OpenErrorResult(int zipError) {
  // Only NOENT and OPEN mean the file could not be reached. Every other code except MEMORY and
  // INTERNAL means something was found that could not be read as an archive.
  switch (zipError) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
      return kZipArchiveMissing;
    case ZIP_ER_MEMORY:
    case ZIP_ER_INTERNAL:
      return kZipInternalError;
    default:  // NOZIP, INCONS, EOF, SEEK, READ, MULTIDISK, ...
      return kZipNotAnArchive;
  }
}

int EntryErrorResult(int zipError) {
  switch (zipError) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return kZipWrongPassword;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
      return kZipUnsupported;
    case ZIP_ER_CANCELLED:
      return kZipAborted;
    case ZIP_ER_MEMORY:
    case ZIP_ER_INTERNAL:
      return kZipInternalError;
    default:  // CRC, ZLIB, COMPRESSED_DATA, EOF, INCONS, READ, SEEK, ...
      return kZipDamagedEntry;
  }
}

std::string ZipErrorText(int zipError, int systemError) {
  zip_error_t e;
  zip_error_init_with_code(&e, zipError);
  e.sys_err = systemError;
  // The text is copied into a std::string before zip_error_fini releases libzip's message buffer.
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

std::string ZipErrorText(zip_error_t* error) { return zip_error_strerror(error); }

}  // namespace vx::zipimpl
