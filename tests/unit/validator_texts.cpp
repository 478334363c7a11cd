// Texts for the user: file sizes with units, percentages, and texts cut with
// an ellipsis to the width of a fixed-size label.
#include <gtest/gtest.h>

#include "common/VxError.h"
#include "engine/uVxCommInterface.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

using V = TVxValidatorMaster;

TEST(ValidatorTexts, FormatFileSize) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0 b"},
      {1, "1 b"},
      {1024, "1024 b"},
      {1025, "1 Kb"},  // 1.0009 rounds to a whole number
      {1536, "1.50  Kb"},
      {1100, "1.07  Kb"},
      {1048576, "1024 Kb"},
      {1048577, "1 Mb"},
      {2097152, "2 Mb"},
      {1500000, "1.43  Mb"},
      {1073741824, "1024 Mb"},
      {1073741825, "1 Gb"},
      {2684354560, "2.50  Gb"},
      {1099511627776, "1024 Gb"},
      {1099511627777, "1 Tb"},
      {1649267441664, "1.50  Tb"},
      {-5, "-5 b"},
      {-1536, "-1.50  Kb"},
      {INT64_MIN, "-8388608 Tb"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(V::FormatFileSize(size), text) << size;
}

TEST(ValidatorTexts, Percent) {
  struct Case {
    int64_t total, done;
    int percent;
  };
  const std::vector<Case> cases = {
      {0, 5, 100},
      {-1, 5, 100},
      {3, 1, 33},
      {3, 2, 66},
      {3, 3, 100},
      {100, -50, 50},
      {10, 20, 200},
      {200, 1, 0},
      {INT64_MAX, INT64_MAX, 100},
      {INT64_MAX, INT64_MAX / 2, 49},
  };
  for (const auto& c : cases)
    EXPECT_EQ(V::Percent(c.total, c.done), c.percent) << c.total << " " << c.done;
}

// A label whose text is 7 pixels wide per character.
class FakeLabel : public IVxFixedLabel {
 public:
  explicit FakeLabel(int width) : width_(width) {}
  int Width() const override { return width_; }
  int TextWidth(const std::string& text) const override {
    int chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    return 7 * chars;
  }
  void SetText(const std::string& text) override { text_ = text; }
  std::string text_ = "unset";

 private:
  int width_;
};

TEST(ValidatorTexts, SetTextToFixedSizeLabel) {
  struct Case {
    std::string text;
    int chars;  // label width in characters
    bool dots;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"corto", 10, false, "corto"},
      {"corto", 10, true, "corto..."},
      {"exactamente", 11, false, "exactamente"},
      {"abcdefghijklmno", 10, false, "abcdefg..."},
      {"abcdefghijklmno", 10, true, "abcdefg..."},
      {"abcdef.....xyz", 10, false, "abcdef..."},  // a cut text ends in exactly three dots
      {"Espere....", 10, false, "Espere..."},
      {"Copiando", 10, true, "Copiand..."},
      {"abcdef", 4, false, "a..."},
      {"abcdef", 3, false, "..."},
      {"abcdef", 2, false, ".."},
      {"abcdef", 1, false, "."},
      {"abcdef", 0, false, ""},
      {"", 0, false, ""},
      {"añadidura larga", 6, false, "aña..."},  // characters, not bytes
  };
  for (const auto& c : cases) {
    FakeLabel label(7 * c.chars);
    V::SetTextToFixedSizeLabel(c.text, &label, c.dots);
    EXPECT_EQ(label.text_, c.shown) << c.text << " in " << c.chars;
  }
  try {
    V::SetTextToFixedSizeLabel("x", nullptr, false);
    ADD_FAILURE() << "no error";
  } catch (const EVxError& e) {
    EXPECT_STREQ(e.what(), "SetTextToFixedSizeLabel: No se ha pasado Label a modificar");
  }
}

}  // namespace
}  // namespace vx
