// Text helpers: ASCII case rules, trimming, case-insensitive search and
// replace, strict integers, line splitting and the Windows-1252 codec.
#include "common/VxText.h"

#include <limits>

namespace vx {

namespace {

// Only a-z and A-Z are shifted; every byte from 0x80 up passes unchanged, so accented letters in
// UTF-8 or 1252 text keep their case.
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares as unsigned so that bytes from 0x80 up, negative where char is signed, are not taken as
// blanks; tab, CR, LF and NUL count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Does not check bounds: callers guarantee pos + what.size() <= s.size(), through the size tests
// in SameText, StartsWithNoCase and EndsWithNoCase and the loop bound in FindNoCase.
bool SameAt(std::string_view s, size_t pos, std::string_view what) {
  for (size_t i = 0; i < what.size(); ++i)
    if (UpperChar(s[pos + i]) != UpperChar(what[i])) return false;
  return true;
}

// Replaces occurrences of what (found with find(s, what, from)); at most one when !all.
template <class Finder>
std::string ReplaceWith(std::string_view s, std::string_view what, std::string_view with, bool all,
                        Finder find) {
  // An empty what returns s unchanged; without this check, each search would find the empty text
  // at from and from would never advance, so the loop would not end.
  if (what.empty()) return std::string(s);
  std::string out;
  size_t from = 0;
  for (;;) {
    size_t pos = find(s, what, from);
    if (pos == std::string_view::npos) break;
    out.append(s.substr(from, pos - from));
    out.append(with);
    // The search resumes after the replaced text, so matches never overlap and the inserted with
    // is never searched again: replacing "aa" by "b" in "aaa" gives "ba".
    from = pos + what.size();
    if (!all) break;
  }
  // Appends what follows the last match, or all of s when nothing matched.
  out.append(s.substr(from));
  return out;
}

}  // namespace

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerChar(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameAt(a, 0, b);
}

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

size_t FindNoCase(std::string_view s, std::string_view what, size_t from) {
  // The second test is evaluated only once from <= s.size(), so the subtraction cannot wrap; an
  // empty what returns from itself.
  if (from > s.size() || what.size() > s.size() - from) return std::string_view::npos;
  for (size_t pos = from; pos + what.size() <= s.size(); ++pos)
    if (SameAt(s, pos, what)) return pos;
  return std::string_view::npos;
}

bool ContainsNoCase(std::string_view s, std::string_view what) {
  return FindNoCase(s, what) != std::string_view::npos;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return prefix.size() <= s.size() && SameAt(s, 0, prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  // The size test keeps the start index s.size() - suffix.size() from wrapping below zero.
  return suffix.size() <= s.size() && SameAt(s, s.size() - suffix.size(), suffix);
}

std::string ReplaceAllNoCase(std::string_view s, std::string_view what, std::string_view with) {
  return ReplaceWith(s, what, with, true, FindNoCase);
}

std::string ReplaceFirstNoCase(std::string_view s, std::string_view what, std::string_view with) {
  return ReplaceWith(s, what, with, false, FindNoCase);
}

std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with) {
  // Exact-case search through std::string_view::find, unlike the two NoCase variants.
  return ReplaceWith(s, what, with, true, [](std::string_view t, std::string_view w, size_t from) {
    return t.find(w, from);
  });
}

bool TryParseInt(std::string_view s, int64_t& out) {
  size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  // Rejects an empty text and a lone sign.
  if (i == s.size()) return false;
  // Accumulate as a negative number so that the minimum of int64 fits too.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    int digit = s[i] - '0';
    // value is never positive, and C++ division truncates toward zero, so the bound is the
    // smallest value that still takes one more digit: at value -922337203685477580, digit 8 gives
    // exactly the int64 minimum and passes, while digit 9 gives a bound of -922337203685477579 and
    // is rejected.
    if (value < (kMin + digit) / 10) return false;
    // Leading zeros are accepted: "007" gives 7.
    value = value * 10 - digit;
  }
  if (!negative) {
    // "9223372036854775808" without a minus accumulates to the minimum, whose negation would
    // overflow, so it is refused.
    if (value == kMin) return false;
    value = -value;
  }
  out = value;
  return true;
}

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  size_t from = 0;
  // The loop stops once from reaches the end, so a text ending in '\n' yields no empty last line,
  // an empty text yields no lines, and "a\n\nb" yields "a", "", "b".
  while (from < s.size()) {
    size_t nl = s.find('\n', from);
    size_t end = nl == std::string_view::npos ? s.size() : nl;
    // Only a '\r' directly before the '\n' or at the very end is dropped; end > from keeps an
    // empty line from reading before its start.
    size_t cut = (end > from && s[end - 1] == '\r') ? end - 1 : end;
    lines.emplace_back(s.substr(from, cut - from));
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  return lines;
}

// ---- Windows-1252 <-> UTF-8 ----------------------------------------------

namespace {

// Code points of the bytes 0x80..0x9F. The five bytes that 1252 leaves
// undefined map to the C1 control of the same number, both ways.
constexpr char32_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

char32_t Cp1252ToCode(unsigned char b) {
  // Bytes below 0x80 and from 0xA0 up are equal to their code points.
  return (b >= 0x80 && b <= 0x9F) ? kHighBlock[b - 0x80] : b;
}

// The 1252 byte of a code point, or '?' when 1252 has no such character.
char CodeToCp1252(char32_t cp) {
  // C1 code points that are absent from the table, such as U+0080, fall through to '?'; the five
  // undefined bytes round-trip through their table entries.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighBlock[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Decodes one well-formed UTF-8 sequence at s[pos] (no overlong forms, no
// surrogates, nothing above U+10FFFF). Returns its length, 0 when malformed.
size_t DecodeUtf8At(std::string_view s, size_t pos, char32_t& cp) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller guarantees pos < s.size().
  unsigned char b0 = byte(pos);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is rejected before its missing bytes are read.
  if (s.size() - pos < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    // For E2 82 AC: cp starts at 0x2, becomes 0x82, then 0x20AC, with length 3.
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // min rejects overlong forms (C0 80 decodes to 0, below 0x80); lead bytes F5 to F7 yield values
  // above U+10FFFF and are rejected here.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // For U+00E9 this writes C3 then A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  // Every byte becomes at least one byte of UTF-8, so the input size is a lower bound.
  out.reserve(s.size());
  for (char c : s) AppendUtf8(out, Cp1252ToCode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    char32_t cp = 0;
    size_t len = DecodeUtf8At(s, pos, cp);
    // A malformed byte cannot be a character of 1252 either.
    out += len ? CodeToCp1252(cp) : '?';
    // A malformed byte becomes a single '?', and decoding restarts at the next byte.
    pos += len ? len : 1;
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  char32_t cp = 0;
  for (size_t pos = 0; pos < s.size();) {
    size_t len = DecodeUtf8At(s, pos, cp);
    // An empty text counts as valid.
    if (!len) return false;
    pos += len;
  }
  return true;
}

std::string DecodeToolText(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // A BOM is dropped only at the very start and before validity is judged, so it never reaches the
  // output, whichever decoding is used.
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

}  // namespace vx
