// Texts for the user: machine and login names, file sizes, percentages, and a
// text cut with an ellipsis to the width of a fixed-size label.
#include <charconv>
#include <cmath>
#include <cstdlib>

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

std::string TVxValidatorMaster::NoSpaceText(const std::string& task) {
  return "No hay espacio suficiente en el disco " + task +
         ".\rLibere espacio en el disco y vuelva a intentarlo.";
}

// The decimal separator is always "." (the size text goes to logs and to the
// window alike, and must not depend on the process locale).
std::string TVxValidatorMaster::FormatFileSize(int64_t size) {
  const uint64_t a = size < 0 ? 0 - static_cast<uint64_t>(size) : static_cast<uint64_t>(size);
  if (a <= 1024) return std::to_string(size) + " b";
  struct Unit {
    const char* name;
    double divisor;
  };
  // A size exactly at a unit's boundary is still written in the smaller unit.
  const Unit unit = a < 1048577ull         ? Unit{"Kb", 1024.0}
                    : a < 1073741825ull    ? Unit{"Mb", 1048576.0}
                    : a > 1099511627776ull ? Unit{"Tb", 1099511627776.0}
                                           : Unit{"Gb", 1073741824.0};
  const double v = std::round(static_cast<double>(size) / unit.divisor * 100.0) / 100.0;
  if (v != std::trunc(v)) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr) + "  " + unit.name;  // "%.2f " and " " before the unit
  }
  return std::to_string(static_cast<int64_t>(v)) + " " + unit.name;
}

int TVxValidatorMaster::Percent(int64_t total, int64_t done) {
  if (total <= 0) return 100;
  const __int128 p = static_cast<__int128>(done) * 100 / total;  // truncated toward zero
  const __int128 a = p < 0 ? -p : p;
  return a > INT32_MAX ? INT32_MAX : static_cast<int>(a);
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
