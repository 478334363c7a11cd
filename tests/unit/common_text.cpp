// Text helpers: case rules, trimming, search and replace, strict integers,
// line splitting and the Windows-1252 codec.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/VxText.h"

namespace vx {
namespace {

// Only the bytes A-Z and a-z change case, so the bytes of "ñ", "Ñ" and "é" pass through. SameText
// compares whole strings of equal length.
TEST(CommonText, CaseRulesTouchOnlyAsciiLetters) {
  EXPECT_EQ(UpperAscii("Año ñ éx-9"), "AñO ñ éX-9");
  EXPECT_EQ(LowerAscii("ÑAND\xC3\x89"), "Ñand\xC3\x89");
  EXPECT_TRUE(SameText("ServerDir", "SERVERDIR"));
  EXPECT_FALSE(SameText("ServerDir", "ServerDir "));
  EXPECT_FALSE(SameText("ñ", "Ñ"));  // accented letters keep their case
}

// Trim removes every byte up to and including the space from the ends, which covers tab, CR, LF
// and other controls. Bytes above the space stay, such as the two bytes of a UTF-8 no-break space.
TEST(CommonText, TrimCutsBlanksAndControls) {
  struct Case {
    std::string in, both, left, right;
  };
  const std::vector<Case> cases = {
      {"  a b \t", "a b", "a b \t", "  a b"},
      {"\r\n\x01x\x1F", "x", "x\x1F", "\r\n\x01x"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"\xC2\xA0x", "\xC2\xA0x", "\xC2\xA0x", "\xC2\xA0x"},  // bytes above ' ' stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.in), c.both) << c.in;
    EXPECT_EQ(TrimLeft(c.in), c.left) << c.in;
    EXPECT_EQ(TrimRight(c.in), c.right) << c.in;
  }
}

TEST(CommonText, SearchIgnoresCase) {
  EXPECT_EQ(FindNoCase("abcABC", "BC"), 1u);
  EXPECT_EQ(FindNoCase("abcABC", "bc", 2), 4u);
  EXPECT_EQ(FindNoCase("abc", "x"), std::string::npos);
  EXPECT_EQ(FindNoCase("abc", "abcd"), std::string::npos);
  // A start past the end finds nothing. An empty needle is found at the start even when the start
  // equals the length.
  EXPECT_EQ(FindNoCase("abc", "a", 10), std::string::npos);
  EXPECT_EQ(FindNoCase("abc", "", 3), 3u);
  EXPECT_TRUE(ContainsNoCase("Info.INI", "info.ini"));
  EXPECT_TRUE(StartsWithNoCase("<COPY_TO_UPDATEPACKS>/x", "<copy_to_updatepacks>"));
  EXPECT_FALSE(StartsWithNoCase("ab", "abc"));
  EXPECT_TRUE(EndsWithNoCase("pack.ZIP", ".zip"));
  EXPECT_FALSE(EndsWithNoCase("zip", ".zip"));
}

// Replacement scans left to right and resumes after the inserted text, so "a" to "aa" on "aaa"
// ends. Matches do not overlap ("a..b.." gives "a.b."). An empty search string changes nothing.
// ReplaceAll matches case-sensitively, while ReplaceFirstNoCase stops after the first match.
TEST(CommonText, ReplaceTable) {
  struct Case {
    const char* op;
    std::string s, what, with, expected;
  };
  const std::vector<Case> cases = {
      {"allNoCase", "<ServerDir>x<SERVERDIR>", "<serverdir>", "/srv/", "/srv/x/srv/"},
      {"allNoCase", "aaa", "a", "aa", "aaaaaa"},  // the replacement is not searched again
      {"allNoCase", "abc", "", "x", "abc"},
      {"allNoCase", "abc", "d", "x", "abc"},
      {"firstNoCase", "A-a-A", "a", "b", "b-a-A"},
      {"all", "A-a-A", "a", "b", "A-b-A"},
      {"all", "a..b..", "..", ".", "a.b."},
  };
  for (const Case& c : cases) {
    std::string got = std::string(c.op) == "allNoCase"     ? ReplaceAllNoCase(c.s, c.what, c.with)
                      : std::string(c.op) == "firstNoCase" ? ReplaceFirstNoCase(c.s, c.what, c.with)
                                                           : ReplaceAll(c.s, c.what, c.with);
    EXPECT_EQ(got, c.expected) << c.op << " " << c.s;
  }
}

TEST(CommonText, TryParseIntIsStrict) {
  struct Case {
    std::string text;
    bool ok;
    int64_t value;
  };
  // Only one optional sign followed by decimal digits is accepted, with no blanks, dots or hex
  // prefix. The whole int64 range is accepted, and one step beyond either end fails instead of
  // wrapping.
  const std::vector<Case> cases = {
      {"12", true, 12},
      {"-3", true, -3},
      {"+5", true, 5},
      {"007", true, 7},
      {"0", true, 0},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"+-1", false, 0},
      {"1a", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    int64_t out = 42;
    EXPECT_EQ(TryParseInt(c.text, out), c.ok) << "'" << c.text << "'";
    // The output is written only on success, so a failing parse leaves the sentinel 42.
    EXPECT_EQ(out, c.ok ? c.value : 42) << "'" << c.text << "'";  // untouched on failure
  }
}

TEST(CommonText, SplitLinesTable) {
  struct Case {
    std::string in;
    std::vector<std::string> lines;
  };
  // LF ends a line and a CR just before it is dropped, while a lone CR stays in the line. A final
  // LF adds no empty line, so "a\n\n" gives "a" and one empty line.
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\rb\n", {"a\rb"}},  // a lone carriage return is part of the line
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.in), c.lines) << c.in;
}

// ---- Windows-1252 codec ----

TEST(CommonText, CodecMapsBothWays) {
  struct Case {
    std::string utf8, cp1252;
  };
  // Bytes 0x80-0x9F map to their Windows-1252 characters. The five bytes 1252 leaves undefined map
  // to the C1 code points with the same value and back.
  const std::vector<Case> cases = {
      {"España ¿Qué? Año",
       "Espa\xF1"
       "a \xBFQu\xE9? A\xF1o"},
      {"€ 12,50", "\x80 12,50"},
      {"á é í ó ú Ñ ü", "\xE1 \xE9 \xED \xF3 \xFA \xD1 \xFC"},
      {"‚ƒ„…†‡ˆ‰Š‹Œ", "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C"},
      {"Ž‘’“”•–—˜™š›œžŸ", "\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
      {"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // undefined in 1252
      {"\u00A0ÿ", "\xA0\xFF"},
      {"plain ASCII\r\n", "plain ASCII\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
  }
}

// Every one of the 256 bytes must decode to valid UTF-8 and return unchanged. This holds only
// because the undefined bytes map to C1 code points instead of to "?".
TEST(CommonText, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(CommonText, CharactersOutside1252BecomeQuestionMarks) {
  struct Case {
    std::string utf8, cp1252;
  };
  const std::vector<Case> cases = {
      {"日本", "??"},
      {"a😀b", "a?b"},
      {"\u0080\u009F", "??"},  // C1 controls that 1252 uses for other characters
      {"Ω≠", "??"},
      {"a\xFF"
       "b",
       "a?b"},        // malformed bytes
      {"\xC3", "?"},  // cut sequence
      {"\xE2\x82\xAC\xE2\x82", "\x80??"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(CommonText, IsValidUtf8Table) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Overlong forms, surrogates, code points above U+10FFFF, cut sequences and lone continuation
  // bytes are all refused, so 1252 text such as "Españ" with its single 0xF1 byte fails.
  const std::vector<Case> cases = {
      {"", true},
      {"ñ€😀", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x82", false},          // cut
      {"\x80", false},              // lone continuation
      {"Espa\xF1"
       "a",
       false},  // 1252 text
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(CommonText, AppendUtf8EncodesEachLengthAtItsLimits) {
  struct Case {
    char32_t cp;
    std::string bytes;
  };
  // Each row sits at the edge where the encoding grows by a byte: 0x7F/0x80, 0x7FF/0x800 and
  // 0xFFFF/0x10000.
  const std::vector<Case> cases = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xF1, "ñ"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "€"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "😀"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The leading "x" shows the call appends to the string instead of replacing it.
    std::string out = "x";  // appends, never replaces
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_TRUE(IsValidUtf8(out));
  }
}

TEST(CommonText, DecodeToolTextTable) {
  struct Case {
    std::string bytes, utf8;
  };
  // A leading UTF-8 BOM is removed. Valid UTF-8 is kept, and anything else is decoded as
  // Windows-1252. Bytes after a BOM that are not UTF-8 are still decoded as 1252, so "a" then 0xF1
  // gives "añ".
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF[Info]\r\nNombre=Nóminas", "[Info]\r\nNombre=Nóminas"},
      {"Nombre=Nóminas €", "Nombre=Nóminas €"},
      {"Nombre=N\xF3minas \x80", "Nombre=Nóminas €"},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB\xBF"
       "a\xF1",
       "añ"},  // a BOM before bytes that are not UTF-8
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeToolText(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
}  // namespace vx
