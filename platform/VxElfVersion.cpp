// Reader of the version note our binaries carry: an ELF note with owner "VX"
// and type 1 in a note section (".note.vx.version"). Bounds-checked; bad input
// gives "".
#include "platform/VxByteReader.h"
#include "platform/VxVersionReaders.h"

namespace vx {

namespace {

constexpr uint32_t kSectionNote = 7;  // SHT_NOTE
constexpr uint32_t kVersionNoteType = 1;

// Looks through the notes of one section for ours.
bool FindNote(VxByteReader& r, uint64_t offset, uint64_t size, std::string& text) {
  // end is one past the section's last byte. A note header is three 32-bit words (name size,
  // descriptor size, type), which is why 12 bytes must remain.
  uint64_t end = offset + size;
  while (offset + 12 <= end) {
    uint64_t nameSize = r.U32(offset), descSize = r.U32(offset + 4);
    uint32_t type = r.U32(offset + 8);
    if (!r.ok()) return false;
    // The name and the descriptor are each padded to 4 bytes. A name size of 3 ("VX\0") occupies 4
    // bytes, so desc starts at offset + 16.
    uint64_t name = offset + 12, desc = name + Align4(nameSize);
    uint64_t next = desc + Align4(descSize);
    // Stops at a note that runs past its section, and checks that the padded name and descriptor
    // lie inside the image.
    if (next > end || !r.Has(name, next - name)) return false;
    if (type == kVersionNoteType && nameSize == 3 &&
        r.Slice(name, 3) == std::string_view("VX\0", 3)) {
      std::string_view value = r.Slice(desc, descSize);
      // The value ends at its first NUL, or at descSize when it has none.
      text = std::string(value.substr(0, value.find('\0')));
      return true;
    }
    offset = next;
  }
  return false;
}

}  // namespace

std::string ReadElfVersionNote(std::string_view image) {
  if (image.size() < 52 || image.substr(0, 4) !=
                               "\x7f"
                               "ELF")
    return "";
  // Byte 4 is the ELF class (1 for 32-bit, 2 for 64-bit). Byte 5 is the data encoding (1 for
  // little-endian, 2 for big-endian).
  bool is64 = image[4] == 2;
  if ((image[4] != 1 && !is64) || (image[5] != 1 && image[5] != 2)) return "";
  VxByteReader r(image, image[5] == 2);
  uint64_t tableOffset = is64 ? r.U64(0x28) : r.U32(0x20);
  uint64_t entrySize = r.U16(is64 ? 0x3A : 0x2E);
  uint64_t count = r.U16(is64 ? 0x3C : 0x30);
  // An entry size below the header size would make the field reads below overlap the next entry.
  if (!r.ok() || entrySize < (is64 ? 64u : 40u)) return "";
  // The loop ends at the first entry not wholly inside the image, so a large count cannot lead
  // past its end.
  for (uint64_t i = 0; i < count && r.Has(tableOffset + i * entrySize, entrySize); ++i) {
    uint64_t s = tableOffset + i * entrySize;
    if (r.U32(s + 4) != kSectionNote) continue;
    uint64_t offset = is64 ? r.U64(s + 0x18) : r.U32(s + 0x10);
    uint64_t size = is64 ? r.U64(s + 0x20) : r.U32(s + 0x14);
    std::string text;
    // The first note section that holds the note wins; later sections are not looked at.
    if (r.ok() && r.Has(offset, size) && FindNote(r, offset, size, text)) return text;
  }
  return "";
}

}  // namespace vx
