// Query values of the company's web sites: percent-encoding byte by byte.
#include <gtest/gtest.h>

#include "common/VxUrl.h"

namespace vx {
namespace {

struct EncodeCase {
  const char* value;  // UTF-8
  const char* encoded;
};

TEST(CommonUrl, EncodesValuesByteByByte) {
  const EncodeCase cases[] = {
      {"ABCxyz0189", "ABCxyz0189"},
      {"", ""},
      {"a b", "a%20b"},
      {"\t\r\n\x01", "%09%0D%0A%01"},
      {"05_10", "05%5F10"},
      {"\"%<>[\\]^`{|}~", "%22%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%7E"},
      // Query delimiters must not split, end or blank the value.
      {"A&B=C+D#E?F", "A%26B%3DC%2BD%23E%3FF"},
      // Left as they are.
      {"/:;@!$'()*,-.", "/:;@!$'()*,-."},
      // Windows-1252 bytes from 0x7F up.
      {"\x7F", "%7F"},
      {"Peña", "Pe%F1a"},
      {"€ ¿", "%80%20%BF"},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(EncodeQueryValue(c.value), c.encoded) << c.value;
}

}  // namespace
}  // namespace vx
