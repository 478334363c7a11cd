// Texts for the user shared by both programs: file sizes with their unit,
// percentages of progress, and the text of a full disk.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC or LANG of
// the environment); "." when the locale is not set, unknown or not installed.
std::string UserDecimalSeparator();

// A size with its unit: up to 1024 in bytes ("512 b"), then "Kb", "Mb", "Gb",
// "Tb" (a size at a unit's boundary stays in the smaller unit). A quotient with
// decimals is written with two of them and two blanks before the unit
// ("1,50  Kb"), a whole one with one blank ("2 Mb"). The decimal separator is
// the user's.
std::string FormatFileSize(int64_t size);
// The same with the given decimal separator.
std::string FormatFileSize(int64_t size, std::string_view decimalSeparator);

// What a write that found the disk full tells the user: task says what could
// not be done ("para copiar ..."), and the text asks for room.
std::string NoSpaceText(const std::string& task);

// done of total as a whole percentage (truncated, sign dropped); 100 when
// total is 0 or less.
int Percent(int64_t total, int64_t done);

}  // namespace vx
