// Helpers of the zip component tests: sample trees, event recording, crafted archives and
// comparison of extracted folders.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/VxZip.h"
#include "support/VxSandbox.h"

namespace zipkit {

namespace fs = std::filesystem;

// What the events of one run reported.
struct TEvents {
  std::vector<int> percents;
  std::vector<std::pair<std::string, int>> skips;
  std::vector<std::string> warnings;
  int completed = 0;

  void Attach(vx::TVxZip& z) {
    z.OnGlobalStatus = [this](int p) { percents.push_back(p); };
    z.OnProcessCompleted = [this] { ++completed; };
    z.OnSkippingFile = [this](const std::string& n, int r) { skips.emplace_back(n, r); };
    z.OnWarning = [this](const std::string& n, const std::string&) { warnings.push_back(n); };
  }
  // Every skip is a folder entry (reason 106, name ending with "/").
  bool OnlyFolderSkips() const {
    for (auto& [name, reason] : skips)
      if (reason != vx::kZipSkipFolderEntry || !name.ends_with('/')) return false;
    return true;
  }
};

// Deterministic bytes: compressible text when 'text', else noise.
inline std::string Bytes(size_t size, unsigned seed, bool text = false) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = text ? char('a' + random() % 8) : char(random());
  return out;
}

inline void WriteMode(const std::string& path, const std::string& content, mode_t mode) {
  vxtest::WriteFile(path, content);
  chmod(path.c_str(), mode);
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A tree with subfolders, an empty folder, an empty file, binary data, accented names and an
// executable; returns its folder (ending with "/").
inline std::string SampleTree(const std::string& hint = "tree") {
  std::string root = vxtest::MakeTempDir(hint);
  vxtest::WriteFile(root + "Info.ini", "[Pack]\r\nVersion=05.11\r\n");
  vxtest::WriteFile(root + "empty.txt", "");
  vxtest::WriteFile(root + "bin/data.bin", Bytes(300000, 1));
  vxtest::WriteFile(root + "bin/all.bin", [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
  }());
  vxtest::WriteFile(root + "Año/niño ñandú.txt", "acentos: áéíóú ÁÉÍÓÚ ü\n");
  vxtest::WriteFile(root + "Server/Deep/readme.txt", Bytes(5000, 2, true));
  WriteMode(root + "Server/run.sh", "#!/bin/sh\necho ok\n", 0755);
  WriteMode(root + "Server/private.cfg", "secret=1\n", 0640);
  fs::create_directories(root + "vacía/nada");
  return root;
}

// Relative path -> content ("<dir>" for folders) of everything under root.
inline std::map<std::string, std::string> Listing(const std::string& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    out[rel] = e.is_directory() ? "<dir>" : vxtest::ReadFile(e.path().string());
  }
  return out;
}

// A configured component for making an archive of a folder with "*" and recursion.
inline void SetUpZip(vx::TVxZip& z, const std::string& archive, const std::string& base,
                     const std::string& password) {
  z.ZipFilename = archive;
  z.BasePath = base;
  z.EncryptionPassword = password;
  z.ProcessSubfolders = true;
  z.FilesToProcess = {"*"};
}

inline void SetUpUnzip(vx::TVxZip& z, const std::string& archive, const std::string& target,
                       const std::string& password) {
  z.ZipFilename = archive;
  z.UnzipToFolder = target;
  z.EncryptionPassword = password;
  z.ProcessSubfolders = true;
  z.FilesToProcess = {"*"};
}

// An archive holding entries with exactly these names (no checks on them), written directly with
// libzip; 'unixMode' (when not 0) goes into the external attributes, or else, when 'opsys' is
// given, the host system and the attributes as another archiver writes them.
struct TRawEntry {
  std::string name;
  std::string data;
  mode_t unixMode = 0;
  int opsys = -1;  // ZIP_OPSYS_DOS: made on Windows
  zip_uint32_t attributes = 0;
};
inline void WriteRawArchive(const std::string& path, const std::vector<TRawEntry>& entries) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const TRawEntry& e : entries) {
    zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0) << e.name;
    if (e.unixMode)
      zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(e.unixMode) << 16);
    else if (e.opsys >= 0)
      zip_file_set_external_attributes(za, zip_uint64_t(i), 0, zip_uint8_t(e.opsys), e.attributes);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// Flips four bytes inside the data of the entry with this name, 'offset' bytes past its local
// header (past the 12-byte header of traditional encryption by default).
inline void DamageEntry(const std::string& path, const std::string& name, size_t offset = 12) {
  std::string bytes = vxtest::ReadFile(path);
  auto u16 = [&](size_t at) {
    return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8;
  };
  for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
       at = bytes.find("PK\x03\x04", at + 4)) {
    if (bytes.compare(at + 30, u16(at + 26), name) != 0) continue;
    size_t data = at + 30 + u16(at + 26) + u16(at + 28);
    ASSERT_LT(data + offset + 4, bytes.size());
    for (size_t i = data + offset; i < data + offset + 4; ++i) bytes[i] = char(~bytes[i]);
    vxtest::WriteFile(path, bytes);
    return;
  }
  FAIL() << name << " not found in " << path;
}

inline bool AnyPartFileUnder(const std::string& root) {
  if (!fs::exists(root)) return false;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename().string().starts_with(".vxunzip-")) return true;
  return false;
}

}  // namespace zipkit
