// Update packs for tests: built for real with Info-ZIP zip -P, with 7-Zip,
// with the pack builder tools/mkpack.sh or with our zip component, rewritten
// as Windows archivers write them, or spoilt on purpose (damaged data, an
// entry that climbs out of its folder).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace vxtest {

using TPackFiles = std::map<std::string, std::string>;  // path inside the pack -> content

enum class TPackMaker { InfoZip, PackBuilder, Component, SevenZip };

const char* MakerName(TPackMaker maker);

// The information file of a pack with the given script lines.
std::string InfoIni(const std::string& version, const std::string& required,
                    const std::vector<std::string>& script);

// Writes files into a fresh folder and packs it into out with password.
void MakePack(const std::string& out, const TPackFiles& files, const std::string& password,
              TPackMaker maker = TPackMaker::InfoZip);

// A pack made by 7-Zip with AES-256 entries; with folder (ending in "/") its
// files lie in that folder of the archive instead of at its root.
void MakePack7z(const std::string& out, const TPackFiles& files, const std::string& password,
                const std::string& folder = "");

// Rewrites the archive's directory as Windows archivers write it: every entry made on FAT
// ("version made by" host 0) with DOS attributes only (0x10 folder, 0x20 file), so that no entry
// carries Unix permission bits. The entries' data (encrypted or not) is left as it is.
void MadeOnWindows(const std::string& path);

// A pack whose one entry climbs out of the target folder ("../" + name),
// written by Python's zipfile (Info-ZIP and our component refuse to).
void MakeClimbingPack(const std::string& out, const std::string& name);

// Spoils the compressed data in the middle of the archive (its directory at
// the end stays readable, so the damage shows when the data is read).
void Damage(const std::string& path);

// Text that deflates poorly, so that a pack of it takes several progress steps.
std::string Noise(size_t size, unsigned seed);

}  // namespace vxtest
