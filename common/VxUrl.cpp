// Query strings of the company's web sites.
#include "common/VxUrl.h"

#include <cstring>

#include "common/VxText.h"

namespace vx {

namespace {

bool MustEncode(unsigned char c) {
  // The delimiters & = + # ? are encoded too: a code holding one of them must
  // not split or end the query (and "+" would arrive as a blank).
  static const char kSpecial[] = "\"%<>[\\]^_`{|}~&=+#?";
  return c <= 0x20 || c >= 0x7F || std::strchr(kSpecial, static_cast<char>(c)) != nullptr;
}

}  // namespace

std::string EncodeQueryValue(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Utf8ToCp1252(utf8)) {
    if (MustEncode(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string BuildQuery(const std::vector<TVxQueryParam>& params) {
  std::string q;
  for (const TVxQueryParam& p : params) {
    if (!q.empty()) q += '&';
    q += p.name + "=" + EncodeQueryValue(p.value);
  }
  return q;
}

}  // namespace vx
