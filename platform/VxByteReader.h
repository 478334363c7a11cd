// Bounds-checked reading of little- or big-endian integers from a byte buffer,
// for the parsers of untrusted binary files (PE and ELF version readers).
#pragma once
#include <cstdint>
#include <string_view>

namespace vx {

class VxByteReader {
 public:
  explicit VxByteReader(std::string_view bytes, bool bigEndian = false)
      : bytes_(bytes), big_(bigEndian) {}

  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  // Reads an unsigned integer of width bytes; 0 and ok() false when out of range.
  uint64_t U(uint64_t offset, int width) {
    if (!Has(offset, static_cast<uint64_t>(width))) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
      uint64_t byte = static_cast<unsigned char>(bytes_[offset + (big_ ? i : width - 1 - i)]);
      v = (v << 8) | byte;
    }
    return v;
  }
  uint16_t U16(uint64_t offset) { return static_cast<uint16_t>(U(offset, 2)); }
  uint32_t U32(uint64_t offset) { return static_cast<uint32_t>(U(offset, 4)); }
  uint64_t U64(uint64_t offset) { return U(offset, 8); }
  // bytes [offset, offset + count), cut at the end of the buffer.
  std::string_view Slice(uint64_t offset, uint64_t count) const {
    if (offset >= bytes_.size()) return {};
    return bytes_.substr(offset, count);
  }
  bool ok() const { return ok_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
  bool big_;
  bool ok_ = true;
};

inline uint64_t Align4(uint64_t v) { return (v + 3) & ~uint64_t{3}; }

}  // namespace vx
