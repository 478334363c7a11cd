// Zip archive component shared by the update program and the host library: makes, tests and
// extracts password-protected zip archives (over libzip), one instance per archive run.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// Result numbers of Zip, Unzip and Test. 0, 518, 526 and 527 are the outcomes callers map;
// every other number is a failure, and LastErrorText says which entry or file caused it.
enum : int {
  kZipOk = 0,
  kZipArchiveMissing = 501,  // the archive does not exist or cannot be opened
  kZipNotAnArchive = 502,    // not a zip archive, or its directory is damaged or truncated
  kZipWrongPassword = 503,   // an encrypted entry and no password, or a wrong one
  kZipDamagedEntry = 504,    // an entry's data is damaged (CRC error, bad compressed data)
  kZipWriteFailed = 505,     // an extracted file, a folder or the new archive could not be written
  kZipSourceUnreadable = 506,  // a file to compress could not be read
  kZipUnsafeEntry = 507,       // an entry's path leaves the target folder: the archive is refused
  kZipUnsupported = 508,       // compression or encryption method not supported
  kZipNothingToDo = 509,       // no entry or file is selected by the masks
  kZipBadProperties = 510,     // a property the run needs is empty (archive, folder)
  kZipAborted = 518,           // Abort was set during the run
  kZipWarnings = 526,          // finished; OnWarning was raised
  kZipSkipped = 527,           // finished; OnSkippingFile was raised (wins over 526)
  kZipInternalError = 999,     // an exception inside the run (a callback's included)
};

// Reasons passed to OnSkippingFile.
enum : int {
  kZipSkipExisting = 101,     // the target file exists and SkipIfExisting is set
  kZipSkipFolderEntry = 106,  // a folder entry (name ending with "/"): nothing to test or extract
  kZipSkipLinkEntry = 107,    // a symbolic-link entry: never extracted nor followed
};

// Masks (FilesToProcess): '*' is any run of characters, '?' one character, ASCII case ignored;
// "\" counts as "/". A mask holding a "/" is matched against the whole stored path
// ("Server/*.dll"); a mask without one against the entry's own name ("Info.ini", "*.txt"), and
// then only at the archive root (or directly in BasePath) unless ProcessSubfolders is set. An
// empty list selects everything.
class TVxZip {
 public:
  // Properties, all set before a run.
  std::string ZipFilename;         // archive path
  std::string BasePath;            // Zip: folder whose files are stored, by paths relative to it
  std::string UnzipToFolder;       // Unzip: target folder (created when missing)
  std::string EncryptionPassword;  // empty: no encryption; Zip writes traditional PKWARE
  bool PreservePaths = true;       // store / recreate folder names
  bool ProcessSubfolders = false;  // recurse into subfolders (see masks above)
  bool UseTempFile = true;  // a new archive is always written through a temporary file beside it
  bool SkipIfExisting = false;  // false: existing files are overwritten
  // Unzip: folders of the archive whose names differ only in case ("CLIENT/a", "Client/b", as
  // archivers on Windows may store them) are one folder, spelt as its first entry spells it.
  bool FoldersWithoutCase = false;
  std::vector<std::string> FilesToProcess;  // masks
  std::atomic<bool> Abort{false};           // set during a run (from an event) to stop it; cleared
                                            // when a run starts

  // Events, raised on the caller's thread during a run.
  std::function<void(int bytePercent)> OnGlobalStatus;  // 0 first, each new whole percent, 100
  std::function<void()> OnProcessCompleted;             // once at the end of a run
  std::function<void(const std::string& name, int reason)> OnSkippingFile;
  std::function<void(const std::string& name, const std::string& text)> OnWarning;

  // Adds (or updates) the files under BasePath selected by the masks into ZipFilename,
  // deflated, with their Unix permission bits and times.
  int Zip();
  // Extracts the selected entries into UnzipToFolder. Each file is written under a temporary
  // name beside its target and renamed into place only when complete and its CRC checked.
  int Unzip();
  // Reads every selected entry completely, checking its CRC and the password.
  int Test();

  // Why the last run did not give 0 (never holds the password); empty after success.
  const std::string& LastErrorText() const { return errorText_; }

 private:
  template <class F>
  int Guarded(F&& run);
  std::string errorText_;
};

}  // namespace vx
