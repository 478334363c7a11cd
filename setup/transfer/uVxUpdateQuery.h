// Query strings of the update site: NAME=VALUE parameters joined by "&", each
// value sent as Windows-1252 bytes percent-encoded the way the site reads them.
#pragma once
#include <string>
#include <vector>

namespace vx {

inline constexpr const char* kVersionPage = "/soporte/lnk_upd.asp";
inline constexpr const char* kPackListPage = "/soporte/lnk_upd_simple.asp";
inline constexpr const char* kNewestVersion = "XX.XX";    // UPD value asking for the newest
inline constexpr const char* kTestMarker = "Vx_TEST_Vx";  // TES value of test mode

struct TVxQueryParam {
  std::string name;
  std::string value;  // UTF-8
};

// The value as Windows-1252 bytes, where control characters, blanks, the bytes
// " % < > [ \ ] ^ _ ` { | } ~, every byte from 0x7F up, and the delimiters
// & = + # ? of a query become "%XX" (upper-case hexadecimal).
std::string EncodeQueryValue(const std::string& utf8);

// NAME=encoded value, joined by "&".
std::string BuildQuery(const std::vector<TVxQueryParam>& params);

}  // namespace vx
