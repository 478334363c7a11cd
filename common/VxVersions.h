// The company's application versions ("major.minor", shown as "05.10"), for
// every program that reads or writes them.
#pragma once
#include <string>

namespace vx {

// VersionValida: a major and a minor number, both whole and not negative,
// separated by the first ".".
bool VersionValida(const std::string& text);
// FormatVersion: the normal form, each part with at least two digits ("5.1" ->
// "05.01"; with minorAsTenths "5.1" -> "05.10"). Raises for an invalid version.
std::string FormatVersion(const std::string& text, bool minorAsTenths = false);

}  // namespace vx
