// UTF-16LE <-> UTF-8 conversion with replacement of broken sequences.
#include "platform/VxUtf16.h"

#include <cstdint>

#include "common/VxText.h"

namespace vx {

namespace {

// Writes the low byte first (little-endian). Callers pass only values below 0x10000.
void PutUtf16(std::string& out, uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Reads one UTF-8 code point at s[i], advancing i; U+FFFD for a bad sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  // Leads 0x80–0xC1 (continuation bytes and overlong two-byte leads) and 0xF5 and up give -1.
  // Example: 0xC0 yields U+FFFD at once.
  int extra = (c >= 0xC2 && c < 0xE0)   ? 1
              : (c >= 0xE0 && c < 0xF0) ? 2
              : (c >= 0xF0 && c < 0xF5) ? 3
                                        : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the lead's payload bits: 0x1F for one extra byte, 0x0F for two, 0x07 for three.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A bad continuation byte is not consumed, so the next call reads it again as a new lead.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values above U+10FFFF, and surrogates. Example: E0 80 80 decodes to 0,
  // below 0x800, so U+FFFD.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFD;
  return cp;
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes, bool stopAtNul) {
  std::string out;
  size_t units = bytes.size() / 2;
  auto unit = [&](size_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * k])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * k + 1])) << 8);
  };
  for (size_t k = 0; k < units; ++k) {
    uint32_t u = unit(k);
    if (u == 0 && stopAtNul) break;
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A lone high or low
    // surrogate goes to the else branch and becomes U+FFFD.
    if (u >= 0xD800 && u < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 &&
        unit(k + 1) < 0xE000) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else {
      AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = NextCodePoint(text, i);
    // Example: U+1F600 leaves 0xF600, which splits into 0xD800+0x3D = D83D and 0xDC00+0x200 =
    // DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      PutUtf16(out, 0xD800 + (cp >> 10));
      PutUtf16(out, 0xDC00 + (cp & 0x3FF));
    } else {
      PutUtf16(out, cp);
    }
  }
  return out;
}

}  // namespace vx
