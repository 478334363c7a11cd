// Query strings and addresses of the update site: parameter order, URL
// building and the host setting. The encoding of values is tested in
// common_url.cpp.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/VxCurl.h"
#include "common/VxError.h"
#include "support/VxSandbox.h"
#include "transfer/uVxTransferSettings.h"
#include "transfer/uVxUpdateQuery.h"

namespace vx {
namespace {

// Parameters keep the order given and are joined as name=value with "&". Values are encoded, so
// "+" becomes %2B, a blank %20 and "_" %5F, while dots stay as they are. An empty list gives an
// empty string.
TEST(TransferQuery, JoinsParametersInOrder) {
  EXPECT_EQ(
      BuildQuery({{"APP", "AB"}, {"COD", "X+Y 1"}, {"VER", "05.10"}, {"UPD", kNewestVersion}}),
      "APP=AB&COD=X%2BY%201&VER=05.10&UPD=XX.XX");
  EXPECT_EQ(BuildQuery({{"COD", "K"}, {"VER", "1.0.0.0"}, {"TES", kTestMarker}}),
            "COD=K&VER=1.0.0.0&TES=Vx%5FTEST%5FVx");
  EXPECT_EQ(BuildQuery({}), "");
}

// Port 0 leaves the port out, any other accepted port adds ":port", and a query is appended after
// "?". Hosts that would alter the URL's parts are refused: empty, with user data, containing "/",
// "?", "#", a blank or a backslash, bad brackets, or an IPv6 address without brackets. Ports 65536
// and -2 are refused as well.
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

// Percent-encodes ";", "=", "#", "?", "%" and blanks; the second argument lists bytes left as they
// are. Each byte of a UTF-8 character is encoded on its own.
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

// Blanks are trimmed and a bracketed IPv6 host keeps its brackets. Without a port the port is 0,
// and an empty, non-numeric, zero or 65536 port throws.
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
    // Starts at -1 so a port that was never written would show.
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
  // With neither a file nor the variable, the result is empty.
  EXPECT_EQ(ReadTransferSetting(dir, kUpdateHostKey, kUpdateHostEnv), "");
  vxtest::WriteFile(dir + "brevant-settings.ini",
                    "[Settings]\nPackPassword=x\nUpdateHost = updates.example.com:8080 \n");
  // The key is read from the [Settings] section, with the blanks around the value trimmed.
  EXPECT_EQ(ReadTransferSetting(dir, kUpdateHostKey, kUpdateHostEnv), "updates.example.com:8080");
  setenv(kUpdateHostEnv, "localhost:1234", 1);
  EXPECT_EQ(ReadTransferSetting(dir, kUpdateHostKey, kUpdateHostEnv), "localhost:1234");
  // Unset again so later tests see no host variable.
  unsetenv(kUpdateHostEnv);
}

}  // namespace
}  // namespace vx
