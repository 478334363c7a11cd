// Texts for the user: machine and login names, and a text cut with an
// ellipsis to the width of a fixed-size label. Sizes, percentages and the
// full-disk text are common/VxUserTexts.h.
#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxApplication.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

std::string TVxValidatorMaster::GetMachineName() {
  try {
    return Platform().MachineName().substr(0, 255);
  } catch (...) {
    return std::string();
  }
}

std::string TVxValidatorMaster::GetLoginName() {
  try {
    const std::string name = Platform().LoginName();
    return name.empty() ? std::string("Unknown") : name;
  } catch (...) {
    return "Unknown";
  }
}

namespace {

// Drops the last character of a UTF-8 text (never half of one).
void DropLastChar(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;  // stop after the lead byte
  }
}

}  // namespace

void TVxValidatorMaster::SetTextToFixedSizeLabel(const std::string& text, IVxFixedLabel* label,
                                                 bool addDots) {
  Named("SetTextToFixedSizeLabel", [&] {
    if (!label) Raise("No se ha pasado Label a modificar");
    const std::string full = addDots ? text + "..." : text;
    std::string work = full;
    std::string dots = "...";
    bool dotsShortened = false;
    int measured = label->TextWidth(work);
    while (measured > label->Width()) {
      if (!work.empty()) {
        DropLastChar(work);
        if (!work.empty()) measured = label->TextWidth(work + dots);
        continue;
      }
      // Nothing of the text fits: the first round measures the dots alone,
      // later rounds take one dot away each.
      if (dotsShortened) dots.pop_back();
      dotsShortened = true;
      if (dots.empty()) break;
      measured = label->TextWidth(dots);
    }
    std::string result = work == full ? full : work + dots;
    if (result.size() > 3 && result.compare(result.size() - 3, 3, "...") == 0) {
      // A cut text ends in exactly three dots.
      result.erase(result.size() - 3);
      while (!result.empty() && result.back() == '.') result.pop_back();
      result += "...";
    }
    label->SetText(result);
  });
}

}  // namespace vx
