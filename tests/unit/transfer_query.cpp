// Query strings and addresses of the update site: value encoding, parameter
// order, URL building and the host setting.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/VxCurl.h"
#include "common/VxError.h"
#include "support/VxSandbox.h"
#include "transfer/uVxTransferSettings.h"
#include "transfer/uVxUpdateQuery.h"

namespace vx {
namespace {

struct EncodeCase {
  const char* value;  // UTF-8
  const char* encoded;
};

TEST(TransferQuery, EncodesValuesByteByByte) {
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

TEST(TransferQuery, JoinsParametersInOrder) {
  EXPECT_EQ(
      BuildQuery({{"APP", "AB"}, {"COD", "X+Y 1"}, {"VER", "05.10"}, {"UPD", kNewestVersion}}),
      "APP=AB&COD=X%2BY%201&VER=05.10&UPD=XX.XX");
  EXPECT_EQ(BuildQuery({{"COD", "K"}, {"VER", "1.0.0.0"}, {"TES", kTestMarker}}),
            "COD=K&VER=1.0.0.0&TES=Vx%5FTEST%5FVx");
  EXPECT_EQ(BuildQuery({}), "");
}

TEST(TransferQuery, BuildsUrlsAndRefusesHostsThatChangeThem) {
  EXPECT_EQ(BuildUrl("https", "updates.example.com", 0, kVersionPage, "APP=AB"),
            "https://updates.example.com/soporte/lnk_upd.asp?APP=AB");
  EXPECT_EQ(BuildUrl("http", "127.0.0.1", 8080, kPackListPage),
            "http://127.0.0.1:8080/soporte/lnk_upd_simple.asp");
  EXPECT_EQ(BuildUrl("ftp", "[::1]", 21, "/a.zip"), "ftp://[::1]:21/a.zip");
  for (const char* host :
       {"", "user:pw@host", "host/path", "host?x", "host#x", "a b", "[zz]", "host\\x", "::1"})
    EXPECT_THROW(BuildUrl("https", host, 0, "/"), EVxError) << host;
  EXPECT_THROW(BuildUrl("ftp", "host", 65536, "/"), EVxError);
  EXPECT_THROW(BuildUrl("ftp", "host", -2, "/"), EVxError);
}

TEST(TransferQuery, EscapesUrlPathBytes) {
  EXPECT_EQ(UrlEscape("a b;type=a#?%.zip"), "a%20b%3Btype%3Da%23%3F%25.zip");
  EXPECT_EQ(UrlEscape("pub/pack/", "/"), "pub/pack/");
  EXPECT_EQ(UrlEscape("Año"), "A%C3%B1o");
}

struct HostCase {
  const char* text;
  const char* host;
  int port;
  bool valid;
};

TEST(TransferSettings, SplitsHostAndPort) {
  const HostCase cases[] = {
      {"updates.example.com", "updates.example.com", 0, true},
      {" localhost:8443 ", "localhost", 8443, true},
      {"[::1]:443", "[::1]", 443, true},
      {"[::1]", "[::1]", 0, true},
      {"host:", "", 0, false},
      {"host:abc", "", 0, false},
      {"host:0", "", 0, false},
      {"host:65536", "", 0, false},
  };
  for (const HostCase& c : cases) {
    std::string host;
    int port = -1;
    if (!c.valid) {
      EXPECT_THROW(SplitHostPort(c.text, host, port), EVxError) << c.text;
      continue;
    }
    SplitHostPort(c.text, host, port);
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(TransferSettings, EnvironmentOverridesTheSettingsFile) {
  const std::string dir = vxtest::MakeTempDir("settings");
  unsetenv(kUpdateHostEnv);
  EXPECT_EQ(ReadTransferSetting(dir, kUpdateHostKey, kUpdateHostEnv), "");
  vxtest::WriteFile(dir + "brevant-settings.ini",
                    "[Settings]\nPackPassword=x\nUpdateHost = updates.example.com:8080 \n");
  EXPECT_EQ(ReadTransferSetting(dir, kUpdateHostKey, kUpdateHostEnv), "updates.example.com:8080");
  setenv(kUpdateHostEnv, "localhost:1234", 1);
  EXPECT_EQ(ReadTransferSetting(dir, kUpdateHostKey, kUpdateHostEnv), "localhost:1234");
  unsetenv(kUpdateHostEnv);
}

}  // namespace
}  // namespace vx
