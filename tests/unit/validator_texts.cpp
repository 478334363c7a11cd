// Texts for the user: texts cut with an ellipsis to the width of a fixed-size
// label. Sizes and percentages are tested in common_usertexts.cpp.
#include <gtest/gtest.h>

#include "common/VxError.h"
#include "engine/uVxCommInterface.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

using V = TVxValidatorMaster;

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
