// Testing and extracting archives: every selected entry is checked for a safe path before
// anything is written, then streamed in large chunks (memory does not grow with entry size).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/VxText.h"
#include "common/VxZipAes.h"
#include "common/VxZipNames.h"
#include "common/VxZipOutFile.h"
#include "common/VxZipRun.h"

namespace vx::zipimpl {

namespace {

constexpr size_t kChunk = size_t(1) << 20;
// An entry without Unix permission bits (made on Windows: FAT or NTFS attributes only) is
// extracted as a plain file, whatever the umask: read and write for its owner, read for others.
constexpr mode_t kDefaultFileMode = 0644;

enum class EKind { File, Folder, Link };

struct TEntry {
  zip_uint64_t index = 0;
  std::string path;  // safe path relative to the target folder
  EKind kind = EKind::File;
  uint64_t size = 0;
  time_t mtime = 0;
  mode_t mode = kDefaultFileMode;  // permission bits stored by a Unix archiver, or the default
  bool aes = false;                // WinZip AES: read by ReadAesEntry
  TAesEntry aesEntry;
};

// Unix mode held in the external attributes: written by Unix archivers (host system Unix) and
// by 7-Zip (its Unix-extension flag 0x8000 in the low word).
std::optional<mode_t> StoredUnixMode(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return std::nullopt;
  if (opsys != ZIP_OPSYS_UNIX && !(attributes & 0x8000u)) return std::nullopt;
  mode_t mode = mode_t(attributes >> 16);
  if (mode == 0) return std::nullopt;
  return mode;
}

// Spells every folder of path as the first entry that named it without case did (NameKey keeps
// the length of a name, so the parts stay where they are).
void MergeFolderCase(std::string& path, std::unordered_map<std::string, std::string>& folders) {
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    const auto [known, added] = folders.emplace(NameKey(folder), folder);
    if (!added) path.replace(0, slash, known->second);
  }
}

// Collects the selected entries; refuses the whole archive when one of them has an unsafe path.
int Plan(TVxZip& z, zip_t* za, std::vector<TEntry>& plan, std::string& error) {
  std::unordered_map<std::string, std::string> folders;
  zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      error = "entrada " + std::to_string(i) + ": " + ZipErrorText(zip_get_error(za));
      return kZipNotAnArchive;
    }
    std::string stored = st.name;
    if (!MasksSelect(z.FilesToProcess, stored, z.ProcessSubfolders)) continue;
    std::optional<std::string> safe = SafeEntryPath(stored);
    if (!safe) {
      error = "Entrada rechazada, su ruta sale de la carpeta de destino: " + stored;
      return kZipUnsafeEntry;
    }
    TEntry e;
    e.index = zip_uint64_t(i);
    e.path = *safe;
    if (z.FoldersWithoutCase) MergeFolderCase(e.path, folders);
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : time(nullptr);
    std::optional<mode_t> mode = StoredUnixMode(za, e.index);
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && IsAes(st.encryption_method)) {
      e.aes = true;
      e.aesEntry = {e.index,        st.encryption_method,
                    st.comp_method, st.comp_size,
                    st.size,        (st.valid & ZIP_STAT_CRC) ? st.crc : 0};
    }
    if (e.path.empty() || e.path.ends_with('/')) {
      e.kind = EKind::Folder;
    } else if (mode && S_ISLNK(*mode)) {
      e.kind = EKind::Link;
    } else {
      // Only the permission bits: set-user-id, set-group-id and sticky bits are never restored.
      if (mode && (*mode & 0777)) e.mode = *mode & 0777;
    }
    if (!e.path.empty()) plan.push_back(std::move(e));
  }
  return kZipOk;
}

// Reads one entry to its end (which is where its CRC is checked), handing every chunk to write
// (none in a test); counts progress and stops on Abort after each chunk.
int StreamEntry(TVxZip& z, zip_t* za, const TEntry& e, std::vector<char>& buffer, TRunState& run,
                TOutFile* out, std::string& error) {
  std::string why;
  TChunkSink sink = [&](const char* data, size_t size) {
    if (out && !out->Write(data, size, why)) return kZipWriteFailed;
    run.Advance(uint64_t(size));
    return run.Aborted() ? kZipAborted : kZipOk;
  };
  if (e.aes) {
    int rc = ReadAesEntry(za, e.aesEntry, z.EncryptionPassword, buffer, sink, why);
    if (rc) error = e.path + ": " + why;
    return rc;
  }
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(za, e.index, 0),
                                                          &zip_fclose);
  if (!file) {
    zip_error_t* ze = zip_get_error(za);
    error = e.path + ": " + ZipErrorText(ze);
    return EntryErrorResult(zip_error_code_zip(ze));
  }
  for (;;) {
    zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
    if (n < 0) {
      zip_error_t* ze = zip_file_get_error(file.get());
      error = e.path + ": " + ZipErrorText(ze);
      return EntryErrorResult(zip_error_code_zip(ze));
    }
    if (n == 0) return kZipOk;
    if (int rc = sink(buffer.data(), size_t(n))) {
      error = e.path + ": " + why;
      return rc;
    }
  }
}

bool MakeFolders(const std::string& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    error = "No se puede crear la carpeta " + folder + (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int ExtractFile(TVxZip& z, zip_t* za, const TEntry& e, const std::string& root,
                std::vector<char>& buffer, TRunState& run, std::string& error) {
  std::string target = root + (z.PreservePaths ? e.path : std::string(EntryOwnName(e.path)));
  if (!MakeFolders(ParentOf(target), error)) return kZipWriteFailed;
  struct stat existing;
  if (z.SkipIfExisting && lstat(target.c_str(), &existing) == 0) {
    run.Skip(e.path, kZipSkipExisting);
    run.Advance(e.size);
    return kZipOk;
  }
  TOutFile out(target);
  if (!out.Open(error)) {
    error = e.path + ": " + error;
    return kZipWriteFailed;
  }
  if (int rc = StreamEntry(z, za, e, buffer, run, &out, error)) return rc;
  std::string warning;
  if (!out.Commit(e.mode, e.mtime, error, warning)) {
    error = e.path + ": " + error;
    return kZipWriteFailed;
  }
  if (!warning.empty()) run.Warn(e.path, warning);
  return kZipOk;
}

// A traditionally encrypted entry checks the password against one byte only,
// so a wrong password passes that check once in 256 entries and the entry then
// reads as damaged. When another encrypted entry refuses the password at once,
// the password is what is wrong (error names that entry).
bool OtherEntryRefusesPassword(zip_t* za, const std::vector<TEntry>& plan, std::string& error) {
  for (const TEntry& other : plan) {
    if (other.kind != EKind::File || other.aes) continue;
    zip_stat_t st;
    if (zip_stat_index(za, other.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_ENCRYPTION_METHOD) ||
        st.encryption_method == ZIP_EM_NONE)
      continue;
    zip_file_t* file = zip_fopen_index(za, other.index, 0);
    if (file) {
      zip_fclose(file);
      continue;
    }
    zip_error_t* ze = zip_get_error(za);
    if (EntryErrorResult(zip_error_code_zip(ze)) == kZipWrongPassword) {
      error = other.path + ": " + ZipErrorText(ze);
      return true;
    }
  }
  return false;
}

int RunArchive(TVxZip& z, bool testOnly, TRunState& run) {
  std::string archive = Trim(z.ZipFilename);
  std::string root = Trim(z.UnzipToFolder);
  if (archive.empty()) return run.Fail(kZipBadProperties, "Falta el nombre del archivo zip.");
  if (!testOnly && root.empty()) return run.Fail(kZipBadProperties, "Falta la carpeta de destino.");
  if (!root.empty() && !root.ends_with('/')) root += '/';

  struct stat info;
  if (stat(archive.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return run.Fail(kZipArchiveMissing, "No existe el archivo " + archive);
  TArchive zip;
  if (int err = zip.OpenForReading(archive))
    return run.Fail(OpenErrorResult(err), archive + ": " + ZipErrorText(err, errno));
  zip_t* za = zip.get();
  if (!z.EncryptionPassword.empty()) zip_set_default_password(za, z.EncryptionPassword.c_str());

  std::vector<TEntry> plan;
  std::string error;
  if (int rc = Plan(z, za, plan, error)) return run.Fail(rc, error);
  if (plan.empty()) return run.Fail(kZipNothingToDo, "Ninguna entrada seleccionada en " + archive);
  if (!testOnly && !MakeFolders(root, error)) return run.Fail(kZipWriteFailed, error);

  uint64_t total = 0;
  for (const TEntry& e : plan)
    if (e.kind == EKind::File) total += e.size;
  run.Begin(total);
  std::vector<char> buffer(kChunk);
  for (const TEntry& e : plan) {
    if (run.Aborted()) return run.Aborted518();
    int rc = kZipOk;
    if (e.kind == EKind::Link) {
      run.Skip(e.path, kZipSkipLinkEntry);
    } else if (e.kind == EKind::Folder) {
      if (testOnly || !z.PreservePaths)
        run.Skip(e.path, kZipSkipFolderEntry);
      else if (!MakeFolders(root + e.path, error))
        rc = kZipWriteFailed;
    } else if (testOnly) {
      rc = StreamEntry(z, za, e, buffer, run, nullptr, error);
    } else {
      rc = ExtractFile(z, za, e, root, buffer, run, error);
    }
    if (rc == kZipAborted) return run.Aborted518();
    if (rc == kZipDamagedEntry && !e.aes && OtherEntryRefusesPassword(za, plan, error))
      rc = kZipWrongPassword;
    if (rc != kZipOk) return run.Fail(rc, error);
  }
  return run.Finish();
}

}  // namespace

int ExtractOrTest(TVxZip& zip, bool testOnly, std::string& error) {
  TRunState run(zip);
  int rc = RunArchive(zip, testOnly, run);
  error = run.ErrorText();
  return rc;
}

}  // namespace vx::zipimpl
