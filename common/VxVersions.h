// Version rules shared by both programs. Application versions are
// major.minor; their normal form is two digits each side ("05.10") and they
// compare by the integer of the normal form without its dot (5.10 -> 510).
// File versions are dotted numbers compared part by part ("6.0.6470.0").
#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace vx {

// VersionValida: is text an application version (two integers around a dot)?
bool VersionValida(const std::string& text);

// FormatVersion: the normal form ("5.1" -> "05.01"); with minorAsTenths a
// one-digit minor part counts tenths ("5.1" -> "05.10"). Raises on an invalid
// version.
std::string FormatVersion(const std::string& text, bool minorAsTenths = false);

// PonerCeros: pads with zeros on the left to width characters ("7", 3 -> "007").
std::string PonerCeros(const std::variant<int64_t, std::string>& value, int width);

// Comparisons of application versions (Igual: equal, Mayor: greater, Menor:
// less, MenorIgual: less or equal); false when either is no valid version.
bool VersionIgual(const std::string& a, const std::string& b);
bool VersionMayor(const std::string& a, const std::string& b);
bool VersionMenor(const std::string& a, const std::string& b);
bool VersionMenorIgual(const std::string& a, const std::string& b);

// Compares two file versions: 0 equal, 1 a is newer, 2 b is newer, -1 when
// either has a part that is no integer. A missing part counts as 0.
int CompareFileVersions(const std::string& a, const std::string& b);

// The version written in the last four characters of a file name before its
// extension ("/packs/AB0510.zip" -> "05.10"); "" when there is none.
std::string GetVersionFromFileName(const std::string& path);

}  // namespace vx
