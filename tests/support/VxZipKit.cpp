/*
 * Builds inputs for the zip component tests and checks their results: deterministic bytes and a
 * sample folder tree, components set up to pack or unpack everything recursively, archives written
 * entry by entry through libzip, and byte-level damage to one entry. TEvents copies the
 * component's callbacks into its vectors. Attach must be called before the run, and its lambdas
 * capture this, so the TEvents must outlive the component's use of them. Listing and
 * AnyPartFileUnder walk a folder afterwards to compare what was extracted.
 */
#include "support/VxZipKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/VxSandbox.h"

namespace vxtest {

namespace fs = std::filesystem;

// Each assignment replaces any handler already set on z.
void TEvents::Attach(vx::TVxZip& z) {
  z.OnGlobalStatus = [this](int p) { percents.push_back(p); };
  z.OnProcessCompleted = [this] { ++completed; };
  z.OnSkippingFile = [this](const std::string& n, int r) { skips.emplace_back(n, r); };
  // Only the entry name of a warning is kept; its message is dropped.
  z.OnWarning = [this](const std::string& n, const std::string&) { warnings.push_back(n); };
}

// An empty skip list also gives true.
bool TEvents::OnlyFolderSkips() const {
  for (auto& [name, reason] : skips)
    if (reason != vx::kZipSkipFolderEntry || !name.ends_with('/')) return false;
  return true;
}

std::string Bytes(size_t size, unsigned seed, bool text) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  // Text draws only from the eight letters 'a' to 'h', so it compresses well; a given seed always
  // yields the same bytes, because mt19937 is deterministic.
  for (char& c : out) c = text ? char('a' + random() % 8) : char(random());
  return out;
}

std::string SampleTree(const std::string& hint) {
  std::string root = MakeTempDir(hint);
  WriteFile(root + "Info.ini", "[Pack]\r\nVersion=05.11\r\n");
  WriteFile(root + "empty.txt", "");
  WriteFile(root + "bin/data.bin", Bytes(300000, 1));
  // Holds each byte value from 0 to 255 once, in order.
  WriteFile(root + "bin/all.bin", [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
  }());
  // Accented folder and file names, one with a space, test how names are encoded.
  WriteFile(root + "Año/niño ñandú.txt", "acentos: áéíóú ÁÉÍÓÚ ü\n");
  WriteFile(root + "Server/Deep/readme.txt", Bytes(5000, 2, true));
  // Modes 0755 and 0640 let the tests check that permissions survive a round trip.
  WriteFileMode(root + "Server/run.sh", "#!/bin/sh\necho ok\n", 0755);
  WriteFileMode(root + "Server/private.cfg", "secret=1\n", 0640);
  // A folder holding only an empty folder, which only folder entries can bring back.
  fs::create_directories(root + "vacía/nada");
  return root;
}

std::map<std::string, std::string> Listing(const std::string& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    // Keys are relative paths such as "bin/data.bin"; the root itself is not listed.
    std::string rel = fs::relative(e.path(), root).string();
    out[rel] = e.is_directory() ? "<dir>" : ReadFile(e.path().string());
  }
  return out;
}

void SetUpZip(vx::TVxZip& z, const std::string& archive, const std::string& base,
              const std::string& password) {
  z.ZipFilename = archive;
  z.BasePath = base;
  z.EncryptionPassword = password;
  z.ProcessSubfolders = true;
  z.FilesToProcess = {"*"};
}

void SetUpUnzip(vx::TVxZip& z, const std::string& archive, const std::string& target,
                const std::string& password) {
  z.ZipFilename = archive;
  z.UnzipToFolder = target;
  z.EncryptionPassword = password;
  z.ProcessSubfolders = true;
  z.FilesToProcess = {"*"};
}

// A failing ASSERT returns only from this function; the calling test continues unless it checks
// for fatal failures.
void WriteRawArchive(const std::string& path, const std::vector<TRawEntry>& entries) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const TRawEntry& e : entries) {
    // libzip reads the buffer when zip_close runs, so the entries must stay alive until the end of
    // this function.
    zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    // ZIP_FL_ENC_RAW stores the name bytes as given.
    zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0) << e.name;
    // A Unix mode goes in the high 16 bits of the external attributes: 0755 gives 0x01ED0000.
    if (e.unixMode)
      zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(e.unixMode) << 16);
    else if (e.opsys >= 0)
      zip_file_set_external_attributes(za, zip_uint64_t(i), 0, zip_uint8_t(e.opsys), e.attributes);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// A local header begins with the signature, holds the name length at byte 26 and the extra-field
// length at byte 28, and is 30 bytes long; for "a.txt" with no extra field, data starts at at+35,
// and offset 12 flips bytes at+47 to at+50.
void DamageEntry(const std::string& path, const std::string& name, size_t offset) {
  std::string bytes = ReadFile(path);
  auto u16 = [&](size_t at) {
    return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8;
  };
  for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
       at = bytes.find("PK\x03\x04", at + 4)) {
    if (bytes.compare(at + 30, u16(at + 26), name) != 0) continue;
    size_t data = at + 30 + u16(at + 26) + u16(at + 28);
    // At least one byte must remain after the four flipped bytes.
    ASSERT_LT(data + offset + 4, bytes.size());
    // Inverting each byte guarantees that each of them changes.
    for (size_t i = data + offset; i < data + offset + 4; ++i) bytes[i] = char(~bytes[i]);
    WriteFile(path, bytes);
    return;
  }
  // Reached only when no local header carries that name.
  FAIL() << name << " not found in " << path;
}

bool AnyPartFileUnder(const std::string& root) {
  if (!fs::exists(root)) return false;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename().string().starts_with(".vxunzip-")) return true;
  return false;
}

}  // namespace vxtest
