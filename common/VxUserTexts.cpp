// Texts for the user: file sizes, percentages, a full disk.
#include "common/VxUserTexts.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/VxText.h"

namespace vx {

std::string UserDecimalSeparator() {
  // "" takes the numeric locale the environment names, as the C library
  // ranks it; a locale that is not installed gives nothing.
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return ".";
  const char* radix = nl_langinfo_l(RADIXCHAR, user);
  std::string separator = radix ? radix : "";
  freelocale(user);
  // The program's texts are UTF-8; a separator in another code set is not used.
  if (separator.empty() || !IsValidUtf8(separator)) return ".";
  return separator;
}

std::string FormatFileSize(int64_t size) { return FormatFileSize(size, UserDecimalSeparator()); }

std::string FormatFileSize(int64_t size, std::string_view decimalSeparator) {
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
    std::string number(buf, r.ptr);
    const size_t dot = number.find('.');
    if (dot != std::string::npos) number.replace(dot, 1, decimalSeparator);
    return number + "  " + unit.name;  // "%.2f " and " " before the unit
  }
  return std::to_string(static_cast<int64_t>(v)) + " " + unit.name;
}

std::string NoSpaceText(const std::string& task) {
  return "No hay espacio suficiente en el disco " + task +
         ".\rLibere espacio en el disco y vuelva a intentarlo.";
}

int Percent(int64_t total, int64_t done) {
  if (total <= 0) return 100;
  const __int128 p = static_cast<__int128>(done) * 100 / total;  // truncated toward zero
  const __int128 a = p < 0 ? -p : p;
  return a > INT32_MAX ? INT32_MAX : static_cast<int>(a);
}

}  // namespace vx
