// Version rules: application versions (validity, normal form, comparisons by
// key), file versions, and versions read from file names.
#include <gtest/gtest.h>

#include "common/VxError.h"
#include "common/VxVersions.h"

namespace vx {
namespace {

// Valid versions are two non-empty runs of digits joined by exactly one dot. Leading zeros and a
// minor part of three digits are allowed. A sign, comma, letter, third part or missing side makes
// a version invalid.
TEST(CommonVersions, VersionValida) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"5.10", true}, {"05.10", true}, {"0.0", true},    {"123.4", true}, {"5.100", true},
      {"5", false},   {"", false},     {"1.2.3", false}, {".5", false},   {"5.", false},
      {"a.1", false}, {"5.x", false},  {"5,10", false},  {"5.-1", false}, {"-1.5", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(VersionValida(text), ok) << text;
}

// The major part is padded to at least two digits. The minor part gets a leading zero when tenths
// is false ("5.1" gives "05.01") and a trailing zero when it is true ("5.1" gives "05.10"). Parts
// already two digits or longer are kept as they are ("123.4" gives "123.04", "12.345" stays).
TEST(CommonVersions, FormatVersion) {
  struct Case {
    std::string text;
    bool tenths;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"5.1", false, "05.01"},    {"5.1", true, "05.10"},  {"5.10", false, "05.10"},
      {"5.10", true, "05.10"},    {"5.01", true, "05.01"}, {"5.9", true, "05.90"},
      {"123.4", false, "123.04"}, {"0.0", false, "00.00"}, {"12.345", false, "12.345"},
      {"05.10", false, "05.10"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatVersion(c.text, c.tenths), c.result) << c.text;

  // FormatVersion is called with one argument here, so tenths has a default. Each invalid text
  // must throw EVxError, and ADD_FAILURE flags a call that returns instead.
  for (const std::string bad : {"5.x", "", "1.2.3"}) {
    try {
      FormatVersion(bad);
      ADD_FAILURE() << bad;
    } catch (const EVxError& e) {
      EXPECT_EQ(std::string(e.what()), "FormatVersion: La versión \"" + bad + " \" no es válida.");
    }
  }
}

// The decimal or string form is left-padded with '0' up to width and never cut, so 1234 at width 2
// stays "1234". A minus sign counts as an ordinary character, so -5 at width 3 gives "0-5".
TEST(CommonVersions, PonerCeros) {
  struct Case {
    std::variant<int64_t, std::string> value;
    int width;
    std::string result;
  };
  const std::vector<Case> cases = {
      {std::string("7"), 3, "007"},     {int64_t(1234), 2, "1234"}, {int64_t(5), 2, "05"},
      {int64_t(-5), 3, "0-5"},          {std::string(""), 2, "00"}, {int64_t(7), 0, "7"},
      {std::string("abc"), 5, "00abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(PonerCeros(c.value, c.width), c.result);
}

// The keys in the row comments match the digits of FormatVersion without tenths, read as one
// number: "05.10" gives 510 and "05.100" gives 5100. That is why "5.100" ranks above "6.1". An
// invalid operand makes all four answers false, so MenorIgual is then not the negation of Mayor.
TEST(CommonVersions, ApplicationVersionComparisons) {
  struct Case {
    std::string a, b;
    bool igual, mayor, menor, menorIgual;
  };
  const std::vector<Case> cases = {
      {"5.1", "05.01", true, false, false, true},
      {"5.10", "5.9", false, true, false, false},  // keys 510 and 509
      {"5.9", "5.10", false, false, true, true},
      {"12.03", "9.99", false, true, false, false},
      {"5.1", "5.10", false, false, true, true},
      {"5.100", "6.1", false, true, false, false},  // key 5100 is above 601
      {"abc", "5.1", false, false, false, false},
      {"5.1", "abc", false, false, false, false},
      {"", "", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionIgual(c.a, c.b), c.igual) << c.a << " " << c.b;
    EXPECT_EQ(VersionMayor(c.a, c.b), c.mayor) << c.a << " " << c.b;
    EXPECT_EQ(VersionMenor(c.a, c.b), c.menor) << c.a << " " << c.b;
    EXPECT_EQ(VersionMenorIgual(c.a, c.b), c.menorIgual) << c.a << " " << c.b;
  }
}

// The result is 0 for equal versions, 1 when a is higher, 2 when b is higher and -1 when either
// cannot be read. Missing parts count as zero, and parts compare as numbers, so "10.0" beats
// "9.9". Outer blanks are ignored, but inner blanks, a trailing dot or an empty text give -1.
TEST(CommonVersions, CompareFileVersions) {
  struct Case {
    std::string a, b;
    int result;
  };
  const std::vector<Case> cases = {
      {"6.0.6470.0", "6.0.6470", 0},
      {"6.1", "6.0.9999.9", 1},
      {"6.0", "6.0.0.1", 2},
      {"10.0", "9.9", 1},
      {" 6.0 ", "6", 0},
      {"1", "1.0.0.0", 0},
      {"6.x", "6.0", -1},
      {"6.0", "6.x", -1},
      {"1.2.", "1.2", -1},
      {"", "1", -1},
      {"2. 1. 0. 15", "2.1.0.15", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareFileVersions(c.a, c.b), c.result) << c.a << " " << c.b;
}

// The version is the four digits that end the last path element, before its extension, read as
// "NN.NN". Outer blanks are trimmed and any prefix is allowed. A non-digit among the four, or a
// double extension such as ".tar.gz", gives "".
TEST(CommonVersions, GetVersionFromFileName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/packs/AB0510.zip", "05.10"},
      {"Nomina_1203.exe", "12.03"},
      {"/a/b/0510", "05.10"},
      {" XY0901.ZIP ", "09.01"},
      {"abc.zip", ""},
      {"AB05x0.zip", ""},
      {"C0510.tar.gz", ""},
      {"", ""},
  };
  for (const auto& [path, version] : cases)
    EXPECT_EQ(GetVersionFromFileName(path), version) << path;
}

}  // namespace
}  // namespace vx
