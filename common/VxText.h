// Text helpers shared by both deliverables: ASCII case rules, trimming,
// case-insensitive search and replace, and the Windows-1252 codec used at the
// boundaries (URLs, host buffers, files written by the company's tools).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Plain ASCII upper/lower case (a-z only), as the system compares names.
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // equal ignoring ASCII case

// Trims blanks and control characters (<= ' ') at both ends / one end.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Position of the first occurrence of what in s (from 'from'), ignoring ASCII case.
size_t FindNoCase(std::string_view s, std::string_view what, size_t from = 0);
bool ContainsNoCase(std::string_view s, std::string_view what);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
// Replaces every occurrence ignoring case; returns the new text.
std::string ReplaceAllNoCase(std::string_view s, std::string_view what, std::string_view with);
std::string ReplaceFirstNoCase(std::string_view s, std::string_view what, std::string_view with);
std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with);

// Integer parsing in the strict way the system reads numbers ("12", "-3";
// no blanks, no trailing garbage). Returns false when the text is no integer.
bool TryParseInt(std::string_view s, int64_t& out);

// Windows-1252 <-> UTF-8. Characters that 1252 cannot hold become '?'.
std::string Cp1252ToUtf8(std::string_view s);
std::string Utf8ToCp1252(std::string_view s);
bool IsValidUtf8(std::string_view s);
// Appends the UTF-8 form of code point cp (1 to 4 bytes); the caller passes no
// surrogate and nothing above U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp);
// Text of a file written by the company's tools: UTF-8 (a BOM is dropped)
// when valid, else read as Windows-1252. Returns UTF-8.
std::string DecodeToolText(std::string_view bytes);

// Splits at '\n' (a preceding '\r' is dropped); a final empty line is not kept.
std::vector<std::string> SplitLines(std::string_view s);

}  // namespace vx
