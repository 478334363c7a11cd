// Query strings of the company's web sites: NAME=VALUE parameters joined by
// "&", each value sent as Windows-1252 bytes percent-encoded the way the
// sites read them.
#pragma once
#include <string>
#include <vector>

namespace vx {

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
