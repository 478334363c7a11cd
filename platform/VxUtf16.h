// UTF-16LE <-> UTF-8 for the places where Windows data meets our text: version
// resources of PE files and registry exports.
#pragma once
#include <string>
#include <string_view>

namespace vx {

// Decodes UTF-16LE bytes (an odd last byte is ignored; unpaired surrogates
// become U+FFFD); stops at the first NUL character when stopAtNul is true.
std::string Utf16LeToUtf8(std::string_view bytes, bool stopAtNul = false);
// Encodes UTF-8 text as UTF-16LE bytes (invalid sequences become U+FFFD).
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace vx
