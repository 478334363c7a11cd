// Helpers of the zip component tests: sample trees, event recording, archives
// written entry by entry, damaged entries and comparison of extracted folders.
#pragma once
#include <sys/types.h>
#include <zip.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/VxZip.h"

namespace vxtest {

// What the events of one run reported.
struct TEvents {
  std::vector<int> percents;
  std::vector<std::pair<std::string, int>> skips;
  std::vector<std::string> warnings;
  int completed = 0;

  void Attach(vx::TVxZip& z);
  // Every skip is a folder entry (reason 106, name ending with "/").
  bool OnlyFolderSkips() const;
};

// Deterministic bytes: compressible text when 'text', else noise.
std::string Bytes(size_t size, unsigned seed, bool text = false);

// A tree with subfolders, an empty folder, an empty file, binary data, accented names and an
// executable; returns its folder (ending with "/").
std::string SampleTree(const std::string& hint = "tree");

// Relative path -> content ("<dir>" for folders) of everything under root.
std::map<std::string, std::string> Listing(const std::string& root);

// A configured component for making an archive of a folder with "*" and recursion.
void SetUpZip(vx::TVxZip& z, const std::string& archive, const std::string& base,
              const std::string& password);
// A configured component for extracting all of an archive into target.
void SetUpUnzip(vx::TVxZip& z, const std::string& archive, const std::string& target,
                const std::string& password);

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
void WriteRawArchive(const std::string& path, const std::vector<TRawEntry>& entries);

// Flips four bytes inside the data of the entry with this name, 'offset' bytes past its local
// header (past the 12-byte header of traditional encryption by default).
void DamageEntry(const std::string& path, const std::string& name, size_t offset = 12);

// Whether a part file of an unfinished extraction lies anywhere under root.
bool AnyPartFileUnder(const std::string& root);

}  // namespace vxtest
