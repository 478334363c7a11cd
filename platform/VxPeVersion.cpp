// Reader of the "FileVersion" string of a Windows PE image: DOS and PE
// headers, section table, resource directory (RT_VERSION), VS_VERSION_INFO.
// Every offset is checked against the buffer; bad input gives "".
#include <cstdio>
#include <optional>
#include <vector>

#include "common/VxText.h"
#include "platform/VxByteReader.h"
#include "platform/VxUtf16.h"
#include "platform/VxVersionReaders.h"

namespace vx {

namespace {

constexpr uint32_t kRtVersion = 16;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// File offset of a relative virtual address, or nullopt when no section holds it.
std::optional<uint64_t> RvaToOffset(const std::vector<Section>& sections, uint32_t rva) {
  for (const Section& s : sections) {
    uint64_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
    if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
      uint64_t delta = rva - s.virtualAddress;
      if (delta >= s.rawSize) return std::nullopt;  // in memory only, not in the file
      return uint64_t{s.rawOffset} + delta;
    }
  }
  return std::nullopt;
}

// One entry of the resource directory at dirOffset (relative to the resource
// root): the one with the given id, or the first one when id is nullopt.
// Returns its OffsetToData field.
std::optional<uint32_t> FindResourceEntry(VxByteReader& r, uint64_t root, uint32_t dirOffset,
                                          std::optional<uint32_t> id) {
  uint64_t dir = root + dirOffset;
  uint32_t named = r.U16(dir + 12), ids = r.U16(dir + 14);
  if (!r.ok()) return std::nullopt;
  for (uint32_t i = 0; i < named + ids; ++i) {
    uint64_t entry = dir + 16 + uint64_t{i} * 8;
    uint32_t nameOrId = r.U32(entry), target = r.U32(entry + 4);
    if (!r.ok()) return std::nullopt;
    if (!id || (i >= named && nameOrId == *id)) return target;
  }
  return std::nullopt;
}

// A node of the version resource tree (VS_VERSIONINFO, StringFileInfo,
// StringTable, String, VarFileInfo, Var): length, value length, type, key.
struct Node {
  std::string key;
  uint64_t valueOffset = 0, valueBytes = 0, childrenOffset = 0, end = 0;
};

bool ReadNode(VxByteReader& r, uint64_t offset, uint64_t limit, Node& node) {
  uint64_t length = r.U16(offset), valueLength = r.U16(offset + 2), type = r.U16(offset + 4);
  if (!r.ok() || length < 6 || offset + 6 > limit) return false;
  node.end = offset + length < limit ? offset + length : limit;
  uint64_t keyEnd = offset + 6;
  while (keyEnd + 2 <= node.end && (r.U16(keyEnd) != 0)) keyEnd += 2;
  if (keyEnd + 2 > node.end) return false;  // the key has no terminating NUL
  node.key = Utf16LeToUtf8(r.Slice(offset + 6, keyEnd - offset - 6));
  node.valueOffset = Align4(keyEnd + 2);
  node.valueBytes = type == 1 ? valueLength * 2 : valueLength;
  if (node.valueOffset > node.end) node.valueOffset = node.end;
  if (node.valueBytes > node.end - node.valueOffset) node.valueBytes = node.end - node.valueOffset;
  node.childrenOffset = Align4(node.valueOffset + node.valueBytes);
  return true;
}

// Calls visit for each child of parent; stops when visit returns false.
template <class Visit>
void ForEachChild(VxByteReader& r, const Node& parent, Visit visit) {
  uint64_t offset = parent.childrenOffset;
  Node child;
  while (offset + 6 <= parent.end && ReadNode(r, offset, parent.end, child)) {
    if (!visit(child)) return;
    offset = Align4(child.end);  // a node is at least 6 bytes long: always moves on
  }
}

std::string VersionFromResource(std::string_view data) {
  VxByteReader r(data);
  Node root;
  if (!ReadNode(r, 0, data.size(), root) || root.key != "VS_VERSION_INFO") return "";
  std::string translation;  // "040904b0" of the first listed language
  std::vector<Node> tables;
  ForEachChild(r, root, [&](const Node& block) {
    if (block.key == "VarFileInfo") {
      ForEachChild(r, block, [&](const Node& var) {
        if (var.key == "Translation" && var.valueBytes >= 4 && translation.empty()) {
          char text[9];
          std::snprintf(text, sizeof text, "%04x%04x", r.U16(var.valueOffset),
                        r.U16(var.valueOffset + 2));
          translation = text;
        }
        return true;
      });
    } else if (block.key == "StringFileInfo") {
      ForEachChild(r, block, [&](const Node& table) {
        tables.push_back(table);
        return true;
      });
    }
    return true;
  });
  if (tables.empty()) return "";
  const Node* table = &tables.front();
  for (const Node& t : tables)
    if (!translation.empty() && SameText(t.key, translation)) {
      table = &t;
      break;
    }
  std::string version;
  ForEachChild(r, *table, [&](const Node& s) {
    if (!SameText(s.key, "FileVersion")) return true;
    // The value runs to its NUL; its stated length is not always in characters.
    version = Utf16LeToUtf8(r.Slice(s.valueOffset, s.end - s.valueOffset), true);
    return false;
  });
  return version;
}

}  // namespace

std::string ReadPeFileVersion(std::string_view image) {
  VxByteReader r(image);
  if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return "";
  uint64_t pe = r.U32(0x3C);
  if (r.U32(pe) != 0x00004550u) return "";  // "PE\0\0"
  uint64_t coff = pe + 4;
  uint32_t sectionCount = r.U16(coff + 2), optionalSize = r.U16(coff + 16);
  uint64_t optional = coff + 20;
  uint16_t magic = r.U16(optional);
  if (!r.ok()) return "";
  uint64_t countField, directories;
  if (magic == 0x10b) {  // PE32
    countField = optional + 92;
    directories = optional + 96;
  } else if (magic == 0x20b) {  // PE32+
    countField = optional + 108;
    directories = optional + 112;
  } else {
    return "";
  }
  // The resource directory is data directory 2 and must lie inside the optional header.
  if (r.U32(countField) < 3 || directories + 24 > optional + optionalSize) return "";
  uint32_t resourceRva = r.U32(directories + 16);
  std::vector<Section> sections;
  uint64_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount && r.Has(table + uint64_t{i} * 40, 40); ++i) {
    uint64_t s = table + uint64_t{i} * 40;
    sections.push_back({r.U32(s + 12), r.U32(s + 8), r.U32(s + 16), r.U32(s + 20)});
  }
  if (!r.ok() || resourceRva == 0) return "";
  std::optional<uint64_t> root = RvaToOffset(sections, resourceRva);
  if (!root) return "";
  // Three levels: type (RT_VERSION), name (the first), language (the first).
  std::optional<uint32_t> level = FindResourceEntry(r, *root, 0, kRtVersion);
  for (int depth = 0; depth < 2; ++depth) {
    if (!level || !(*level & kSubdirectoryFlag)) return "";
    level = FindResourceEntry(r, *root, *level & ~kSubdirectoryFlag, std::nullopt);
  }
  if (!level || (*level & kSubdirectoryFlag)) return "";
  uint64_t dataEntry = *root + *level;
  uint32_t dataRva = r.U32(dataEntry), dataSize = r.U32(dataEntry + 4);
  if (!r.ok()) return "";
  std::optional<uint64_t> data = RvaToOffset(sections, dataRva);
  if (!data || !r.Has(*data, dataSize)) return "";
  return VersionFromResource(image.substr(*data, dataSize));
}

}  // namespace vx
