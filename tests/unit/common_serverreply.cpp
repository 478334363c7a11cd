// Replies of the update site: envelope, reply kinds, error payloads, FTP
// information records and pack lists.
#include <gtest/gtest.h>

#include "common/VxError.h"
#include "common/VxServerReply.h"

namespace vx {
namespace {

// The markers are copied into std::string so the cases below can be built with +.
const std::string S = kReplyStart;
const std::string E = kReplyEnd;
const std::string F = kFieldSeparator;

// Every line comes back ended by CR LF. A lone CR and a lone LF each end a line, while CR LF ends
// one line. For example "\n\r" gives two empty lines, a last line without an ending gets one, and
// empty input stays empty.
TEST(CommonServerReply, RebuildsLinesWithCrLf) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\rb\r\n", "a\r\nb\r\n"},
      {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
      {"\n", "\r\n"},
      {"\n\r", "\r\n\r\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RebuildLines(in), out) << in;
}

struct EnvelopeCase {
  std::string body;
  std::string kind;     // expected kind when error is empty
  std::string payload;  // expected payload
  std::string error;    // expected failure message
};

// The content is the text between the first start marker and the first end marker after it, and
// text outside them is ignored. Its first three bytes, upper-cased and never trimmed, form the
// kind. The payload ends in a lone CR, as if its lines were rebuilt with CR LF and the final LF
// then dropped.
TEST(CommonServerReply, ReadsTheEnvelope) {
  const EnvelopeCase cases[] = {
      {S + "OK:NO_NEWER_VERSION" + E, "OK:", "NO_NEWER_VERSION\r", ""},
      {"<html><body>\r\n" + S + "OK:x" + E + "\r\n</body></html>", "OK:", "x\r", ""},
      {S + "ok:lower" + E, "OK:", "lower\r", ""},
      {S + "ER:#5#Clave\nmala" + E, "ER:", "#5#Clave\r\nmala\r", ""},
      {S + "OK:" + E, "OK:", "\r", ""},
      {S + "XX:payload" + E, "XX:", "payload\r", ""},
      // The first marker of each kind counts.
      {S + "OK:one" + E + S + "OK:two" + E, "OK:", "one\r", ""},
      {S + S + "OK:x" + E, "[&%", "$#@|]OK:x\r", ""},
      // A line break between the marker and the kind is part of the kind.
      {S + "\r\nOK:x" + E, "\r\nO", "K:x\r", ""},
      {"", "", "", kMsgReplyEmpty},
      {"\r\n", "", "", kMsgReplyFormat},
      {"<html>404 Not Found</html>", "", "", kMsgReplyFormat},
      {S + "OK:x", "", "", kMsgReplyFormat},
      {"OK:x" + E, "", "", kMsgReplyFormat},
      {E + "OK:x" + S, "", "", kMsgReplyFormat},
      {S + E, "", "", kMsgReplyShort},
  };
  // Error rows must throw the named message. A body that is only "\r\n" counts as a format error,
  // not an empty reply. Three characters of content are enough, while empty content is too short.
  for (const EnvelopeCase& c : cases) {
    if (!c.error.empty()) {
      try {
        ParseReplyEnvelope(c.body);
        ADD_FAILURE() << "accepted: " << c.body;
      } catch (const EVxError& e) {
        EXPECT_EQ(std::string(e.what()), c.error) << c.body;
      }
      continue;
    }
    const TVxServerReply r = ParseReplyEnvelope(c.body);
    EXPECT_EQ(r.kind, c.kind) << c.body;
    EXPECT_EQ(r.payload, c.payload) << c.body;
  }
}

// A body that is not valid UTF-8 is decoded as Windows-1252, and one already in UTF-8 is kept.
TEST(CommonServerReply, DecodesWindows1252Bodies) {
  const TVxServerReply r = ParseReplyEnvelope(S +
                                              "ER:C\xF3"
                                              "digo err\xF3neo" +
                                              E);
  EXPECT_EQ(r.payload, "Código erróneo\r");
  EXPECT_EQ(ParseReplyEnvelope(S + "ER:Código" + E).payload, "Código\r");  // already UTF-8
}

struct ErrorCase {
  const char* payload;
  int64_t code;
  const char* message;
};

// "#code#message" splits at the second "#". A code that is empty or not a number gives -1. A
// payload without a leading "#", or without the closing one, gives code 0 and keeps the whole
// text. CR LF inside the message collapses to CR.
TEST(CommonServerReply, ReadsErrorPayloads) {
  const ErrorCase cases[] = {
      // The CR of the final line break stays: the message is shown as sent.
      {"#5#Clave no válida\r", 5, "Clave no válida\r"},
      {"#2#Reintente\r", 2, "Reintente\r"},
      {"Sin código\r", 0, "Sin código\r"},
      {"#x#No numérico\r", -1, "No numérico\r"},
      {"##Vacío\r", -1, "Vacío\r"},
      {"#5 sin cierre\r", 0, "#5 sin cierre\r"},
      {"#-4#Negativo", -4, "Negativo"},
      {"#7#Línea 1\r\nLínea 2\r", 7, "Línea 1\rLínea 2\r"},
      {"#3#\r", 3, "\r"},
      {"", 0, ""},
  };
  for (const ErrorCase& c : cases) {
    const TVxServerError e = ParseErrorPayload(c.payload);
    EXPECT_EQ(e.code, c.code) << c.payload;
    EXPECT_EQ(e.message, c.message) << c.payload;
  }
}

// Builds the seven fields in the order the record is read: first, host, user, password, port, tls
// and path. The defaults form a valid record.
std::string Record(const std::string& first, const std::string& port = "21",
                   const std::string& tls = "S", const std::string& path = "pub\\pack\\a.zip",
                   const std::string& host = "ftp.example.com", const std::string& user = "u",
                   const std::string& password = "p") {
  return first + F + host + F + user + F + password + F + port + F + tls + F + path;
}

TEST(CommonServerReply, ReadsARecordOfTheVersionReply) {
  // The record and each field are trimmed, so surrounding blank lines are ignored. With true, the
  // first field is a version and "5.1" is written with two digits on each side as "05.01".
  const TVxFtpRecord r =
      ReadFtpRecord(" \r\n" + Record("5.1", " 2121 ", " n ", " pub\\pack\\a.zip ") + "\r", true);
  EXPECT_EQ(r.first, "05.01");
  EXPECT_EQ(r.host, "ftp.example.com");
  EXPECT_EQ(r.user, "u");
  EXPECT_EQ(r.password, "p");
  EXPECT_EQ(r.port, 2121);
  EXPECT_FALSE(r.tls);
  // Backslashes become "/", and the folder keeps its trailing slash.
  EXPECT_EQ(r.dir, "pub/pack/");
  EXPECT_EQ(r.fileName, "a.zip");
  // With false, the first field is a program code: it is upper-cased and not checked.
  EXPECT_EQ(ReadFtpRecord(Record(" ab "), false).first, "AB");  // program code, no check
  EXPECT_EQ(ReadFtpRecord(Record("anything"), false).first, "ANYTHING");
}

struct RecordCase {
  std::string record;
  bool valid;
};

// Each refused case throws kMsgBadFtpInfo. Port 0 passes, while a negative, empty, non-numeric or
// too-large port fails. An unknown TLS word fails, but an empty one reads as false. Host, user and
// password must not be empty after trimming. Exactly seven fields are needed.
TEST(CommonServerReply, ChecksEveryFieldOfARecord) {
  const RecordCase cases[] = {
      {Record("05.11"), true},
      {Record("5.x"), false},
      {Record(""), false},
      {Record("05.11", "0"), true},  // refused later by the download
      {Record("05.11", "-1"), false},
      {Record("05.11", "abc"), false},
      {Record("05.11", ""), false},
      {Record("05.11", "99999999999"), false},
      {Record("05.11", "21", "quizá"), false},
      {Record("05.11", "21", "", "a.zip"), true},
      {Record("05.11", "21", "S", ""), false},
      {Record("05.11", "21", "S", "a.zip", ""), false},
      {Record("05.11", "21", "S", "a.zip", "h", " "), false},
      {Record("05.11", "21", "S", "a.zip", "h", "u", ""), false},
      {"05.11" + F + "h" + F + "u" + F + "p" + F + "21" + F + "S", false},  // six fields
      // Names that would leave the download folder.
      {Record("05.11", "21", "S", "pub\\.."), false},
      {Record("05.11", "21", "S", "pub/."), false},
      {Record("05.11", "21", "S", "pub\\"), false},
      {Record("05.11", "21", "S", "a\x01.zip"), false},
  };
  for (const RecordCase& c : cases) {
    if (c.valid) {
      EXPECT_NO_THROW(ReadFtpRecord(c.record, true)) << c.record;
      continue;
    }
    try {
      ReadFtpRecord(c.record, true);
      ADD_FAILURE() << "accepted: " << c.record;
    } catch (const EVxError& e) {
      EXPECT_EQ(std::string(e.what()), kMsgBadFtpInfo) << c.record;
    }
  }
}

// The accepted true words are VERDADERO, true, 1, -1 and s, and the false words are FALSO, False,
// 0, n and empty, in either case.
TEST(CommonServerReply, ReadsBooleanWords) {
  const std::pair<const char*, bool> cases[] = {
      {"VERDADERO", true}, {"true", true},   {"1", true},  {"-1", true}, {"s", true},
      {"FALSO", false},    {"False", false}, {"0", false}, {"n", false}, {"", false},
  };
  for (const auto& [word, value] : cases)
    EXPECT_EQ(ReadFtpRecord(Record("05.11", "21", word), true).tls, value) << word;
}

struct PathCase {
  const char* path;
  const char* dir;
  const char* name;
};

// Only the file name is checked. The folder is sent as given, with backslashes turned into "/",
// including ".." steps. "C:a.zip" gives the folder "C:/".
TEST(CommonServerReply, SplitsTheRemotePathIntoFolderAndPlainName) {
  const PathCase cases[] = {
      {"pub\\pack\\a.zip", "pub/pack/", "a.zip"},        {"a.zip", "", "a.zip"},
      {"pub/pack/a.zip", "pub/pack/", "a.zip"},          {"\\a.zip", "/", "a.zip"},
      {"/srv/packs/a.zip", "/srv/packs/", "a.zip"},      {"C:a.zip", "C:/", "a.zip"},
      {"..\\..\\etc\\a.zip", "../../etc/", "a.zip"},  // a remote folder, sent as given
      {"pub\\mi pack #1.zip", "pub/", "mi pack #1.zip"},
  };
  for (const PathCase& c : cases) {
    const TVxFtpRecord r = ReadFtpRecord(Record("05.11", "21", "S", c.path), true);
    EXPECT_EQ(r.dir, c.dir) << c.path;
    EXPECT_EQ(r.fileName, c.name) << c.path;
  }
}

// Each record is followed by kEntrySeparator, so n records give n complete entries.
std::string Records(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Record("AB") + kEntrySeparator;
  return s;
}

TEST(CommonServerReply, SplitsPackListsUpToTheLimit) {
  struct Case {
    std::string payload;
    size_t count;
    bool over;
  };
  // Text after the last separator is dropped, so Records(1) followed by Record("CD") yields one
  // record. Past kMaxPackRecords (9999 here) only the first 9999 are kept and over is set.
  const Case cases[] = {
      {"", 0, false},
      {"\r", 0, false},
      {Records(1) + "\r", 1, false},
      {Records(1) + Record("CD"), 1, false},  // no separator after the second record
      {Records(2) + "\r", 2, false},
      {Records(kMaxPackRecords) + "\r", 9999, false},
      {Records(kMaxPackRecords + 1) + "\r", 9999, true},
  };
  for (const Case& c : cases) {
    bool over = false;
    const std::vector<std::string> records = SplitPackList(c.payload, over);
    EXPECT_EQ(records.size(), c.count);
    EXPECT_EQ(over, c.over);
    if (!records.empty()) {
      EXPECT_EQ(records.front(), Record("AB"));
    }
  }
}

// n becomes two digits of n / 100, a dot, and two digits of n % 100. For example 101 gives
// "01.01".
TEST(CommonServerReply, NumbersPackListVersions) {
  const std::pair<int, const char*> cases[] = {
      {1, "00.01"}, {2, "00.02"}, {99, "00.99"}, {100, "01.00"}, {101, "01.01"}, {9999, "99.99"},
  };
  for (const auto& [n, version] : cases) EXPECT_EQ(PackListVersion(n), version) << n;
}

}  // namespace
}  // namespace vx
