// Making archives: the files under BasePath selected by the masks are stored by relative paths,
// deflated, optionally with traditional PKWARE encryption, with their Unix permission bits.
// libzip writes the new archive to a temporary file beside it and renames it when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "common/VxText.h"
#include "common/VxZipNames.h"
#include "common/VxZipRun.h"

namespace vx::zipimpl {

namespace {

namespace fs = std::filesystem;

constexpr zip_uint32_t kDeflateLevel = 6;
constexpr zip_uint32_t kDosFolderAttribute = 0x10;

struct TSource {
  std::string full;    // path on disk
  std::string stored;  // name in the archive (folders end with "/")
  bool folder = false;
  uint64_t size = 0;
  time_t mtime = 0;
  mode_t mode = 0;
};

// What the libzip data sources of one run share: progress, abort, and a failure to hand back.
struct TShared {
  TRunState& run;
  std::exception_ptr exception;  // thrown by an event inside libzip's writing; raised again after
  std::string sourceError;       // a file that could not be read
};

// Data source of one file: opened when libzip writes the entry, read in chunks, counted for the
// byte percentage, and stopped by Abort within one chunk.
struct TFileSource {
  TShared& shared;
  TSource file;
  int fd = -1;
  zip_error_t error;

  TFileSource(TShared& s, TSource f) : shared(s), file(std::move(f)) { zip_error_init(&error); }
  ~TFileSource() {
    if (fd >= 0) close(fd);
    zip_error_fini(&error);
  }

  zip_int64_t Fail(int zipError, int systemError) {
    if (zipError != ZIP_ER_CANCELLED && shared.sourceError.empty())
      shared.sourceError = file.full + ": " + strerror(systemError);
    zip_error_set(&error, zipError, systemError);
    return -1;
  }

  zip_int64_t Read(char* data, zip_uint64_t size) {
    if (shared.run.Aborted() || shared.exception) return Fail(ZIP_ER_CANCELLED, 0);
    ssize_t n;
    do n = read(fd, data, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) return Fail(ZIP_ER_READ, errno);
    try {
      shared.run.Advance(uint64_t(n));
    } catch (...) {
      shared.exception = std::current_exception();
      return Fail(ZIP_ER_CANCELLED, 0);
    }
    return n;
  }

  static zip_int64_t Callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<TFileSource*>(self);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        s->fd = open(s->file.full.c_str(), O_RDONLY | O_CLOEXEC);
        return s->fd < 0 ? s->Fail(ZIP_ER_OPEN, errno) : 0;
      case ZIP_SOURCE_READ:
        return s->Read(static_cast<char*>(data), len);
      case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0) close(s->fd);
        s->fd = -1;
        return 0;
      case ZIP_SOURCE_STAT: {
        zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
        if (!st) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = s->file.size;
        st->mtime = s->file.mtime;
        return sizeof(*st);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
      case ZIP_SOURCE_FREE:
        delete s;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

struct TCollector {
  TCollector(TVxZip& zip, TRunState& state, std::string folder)
      : z(zip), run(state), base(std::move(folder)) {}
  TVxZip& z;
  TRunState& run;
  std::string base;
  bool recurse = false;
  struct stat archive {};
  bool archiveExists = false;
  std::vector<TSource> found;
  std::string error;

  bool IsArchive(const struct stat& st) const {
    return archiveExists && st.st_dev == archive.st_dev && st.st_ino == archive.st_ino;
  }

  // Walks base + rel (rel is "" or ends with "/"); false when a folder cannot be read.
  bool Walk(const std::string& rel) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(base + rel, ec), end; !ec && it != end; it.increment(ec))
      names.push_back(it->path().filename().string());
    if (ec) {
      error = "No se puede leer la carpeta " + base + rel + ": " + ec.message();
      return false;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::string relName = rel + name;
      std::string full = base + relName;
      struct stat st;
      if (lstat(full.c_str(), &st) != 0) continue;  // vanished meanwhile
      if (S_ISLNK(st.st_mode)) {
        // A link to a file stores the file's data; links to folders are not followed (loops).
        if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
          if (MasksSelect(z.FilesToProcess, relName, z.ProcessSubfolders))
            run.Warn(relName, "enlace simbólico no seguido");
          continue;
        }
      }
      if (S_ISDIR(st.st_mode)) {
        if (!recurse) continue;
        if (z.PreservePaths && MasksSelect(z.FilesToProcess, relName + "/", z.ProcessSubfolders))
          found.push_back({full, relName + "/", true, 0, st.st_mtime, st.st_mode});
        if (!Walk(relName + "/")) return false;
      } else if (MasksSelect(z.FilesToProcess, relName, z.ProcessSubfolders) && !IsArchive(st)) {
        if (!S_ISREG(st.st_mode)) {
          run.Warn(relName, "no es un archivo normal");
          continue;
        }
        found.push_back({full, z.PreservePaths ? relName : name, false, uint64_t(st.st_size),
                         st.st_mtime, st.st_mode});
      }
    }
    return true;
  }
};

bool AnyMaskWithFolder(const std::vector<std::string>& masks) {
  return std::any_of(masks.begin(), masks.end(), [](const std::string& m) {
    return m.find('/') != std::string::npos || m.find('\\') != std::string::npos;
  });
}

// Adds one folder or file entry; returns its index, or -1 with libzip's error set.
zip_int64_t AddEntry(zip_t* za, const TSource& s, TShared& shared) {
  zip_int64_t index;
  zip_uint32_t attributes = zip_uint32_t(s.mode & 0xFFFF) << 16;
  if (s.folder) {
    index = zip_name_locate(za, s.stored.c_str(), 0);
    if (index < 0) index = zip_dir_add(za, s.stored.c_str(), ZIP_FL_ENC_UTF_8);
    attributes |= kDosFolderAttribute;
  } else {
    auto* data = new TFileSource(shared, s);
    zip_source_t* src = zip_source_function(za, &TFileSource::Callback, data);
    if (!src) {
      delete data;
      return -1;
    }
    index = zip_file_add(za, s.stored.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(src);
      return -1;
    }
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
      return -1;
  }
  if (index < 0) return -1;
  zip_uint64_t i = zip_uint64_t(index);
  if (zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, attributes) != 0 ||
      zip_file_set_mtime(za, i, s.mtime, 0) != 0)
    return -1;
  return index;
}

int RunZip(TVxZip& z, TRunState& run) {
  std::string archive = Trim(z.ZipFilename);
  std::string base = Trim(z.BasePath);
  if (archive.empty()) return run.Fail(kZipBadProperties, "Falta el nombre del archivo zip.");
  if (base.empty()) return run.Fail(kZipBadProperties, "Falta la carpeta de origen.");
  if (!base.ends_with('/')) base += '/';
  struct stat info;
  if (stat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return run.Fail(kZipSourceUnreadable, "No existe la carpeta " + base);

  TCollector collect(z, run, base);
  collect.recurse = z.ProcessSubfolders || AnyMaskWithFolder(z.FilesToProcess);
  collect.archiveExists = stat(archive.c_str(), &collect.archive) == 0;
  if (!collect.Walk("")) return run.Fail(kZipSourceUnreadable, collect.error);
  if (collect.found.empty())
    return run.Fail(kZipNothingToDo, "Ningún archivo seleccionado en " + base);

  size_t slash = archive.rfind('/');
  std::error_code ec;
  if (slash != std::string::npos && slash > 0 && !fs::is_directory(archive.substr(0, slash), ec) &&
      !fs::create_directories(archive.substr(0, slash), ec))
    return run.Fail(kZipWriteFailed, "No se puede crear la carpeta de " + archive);

  TShared shared{run, nullptr, {}};  // outlives the archive: its sources point here
  TArchive zip;
  if (int err = zip.Open(archive, ZIP_CREATE)) {
    // An existing file that cannot be read as an archive, or a new one that cannot be made.
    int rc = collect.archiveExists ? OpenErrorResult(err) : kZipWriteFailed;
    return run.Fail(rc, archive + ": " + ZipErrorText(err, errno));
  }
  zip_t* za = zip.get();
  uint64_t total = 0;
  for (const TSource& s : collect.found) {
    zip_int64_t index = AddEntry(za, s, shared);
    if (index < 0)
      return run.Fail(kZipWriteFailed, s.stored + ": " + ZipErrorText(zip_get_error(za)));
    if (s.folder) continue;
    total += s.size;
    if (!z.EncryptionPassword.empty() &&
        zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE,
                                z.EncryptionPassword.c_str()) != 0)
      return run.Fail(kZipUnsupported, s.stored + ": " + ZipErrorText(zip_get_error(za)));
  }

  run.Begin(total);
  if (!zip.Close()) {
    if (shared.exception) std::rethrow_exception(shared.exception);
    int err = zip_error_code_zip(zip_get_error(za));
    if (run.Aborted() || err == ZIP_ER_CANCELLED) return run.Aborted518();
    if (!shared.sourceError.empty()) return run.Fail(kZipSourceUnreadable, shared.sourceError);
    int rc = (err == ZIP_ER_COMPNOTSUPP || err == ZIP_ER_ENCRNOTSUPP) ? kZipUnsupported
                                                                      : kZipWriteFailed;
    return run.Fail(rc, archive + ": " + ZipErrorText(zip_get_error(za)));
  }
  return run.Finish();
}

}  // namespace

int Compress(TVxZip& zip, std::string& error) {
  TRunState run(zip);
  int rc = RunZip(zip, run);
  error = run.ErrorText();
  return rc;
}

}  // namespace vx::zipimpl
