// Release dates of update packs: the company writes them day/month/year; a date in
// the machine's own short date format is accepted as well.
#include <langinfo.h>
#include <time.h>

#include <cctype>
#include <string>

#include "common/VxText.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsCalendarDate(int day, int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= last;
}

// Reads a run of digits at pos (at most maxDigits); gives the digit count.
int ReadDigits(const std::string& s, size_t& pos, int maxDigits, int& value) {
  int count = 0;
  value = 0;
  while (pos < s.size() && count < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++count;
  }
  return count;
}

// Two-digit years follow the POSIX rule: 69-99 are 1969-1999, 00-68 are 2000-2068.
int FullYear(int twoDigits) { return twoDigits >= 69 ? 1900 + twoDigits : 2000 + twoDigits; }

bool IsCompanyDate(const std::string& s) {
  size_t pos = 0;
  int day = 0, month = 0, year = 0;
  int n = ReadDigits(s, pos, 2, day);
  if (n < 1 || pos >= s.size()) return false;
  char sep = s[pos];
  if (sep != '/' && sep != '-' && sep != '.') return false;
  ++pos;
  n = ReadDigits(s, pos, 2, month);
  if (n < 1 || pos >= s.size() || s[pos] != sep) return false;
  ++pos;
  n = ReadDigits(s, pos, 4, year);
  if (pos != s.size() || (n != 2 && n != 4)) return false;
  return IsCalendarDate(day, month, n == 2 ? FullYear(year) : year);
}

bool IsLocaleDate(const std::string& s) {
  const char* format = nl_langinfo(D_FMT);
  if (format == nullptr || *format == '\0') return false;
  struct tm tm {};
  tm.tm_mday = 0;
  const char* rest = strptime(s.c_str(), format, &tm);
  if (rest == nullptr || !Trim(rest).empty()) return false;
  return IsCalendarDate(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

}  // namespace

bool ReleaseDateValida(const std::string& text) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  return IsCompanyDate(s) || IsLocaleDate(s);
}

}  // namespace vx
