// Replies of the company's update site.
#include "common/VxServerReply.h"

#include <cstring>

#include "common/VxError.h"
#include "common/VxText.h"
#include "common/VxValues.h"
#include "common/VxVersions.h"

namespace vx {

namespace {

// The text between the first start marker and the first end marker.
std::string BetweenMarkers(const std::string& text) {
  // Only the first start marker and the first end marker count. Example: xx[&%$#@|]OK:1[|@#$%&]
  // yields OK:1; an end marker before or inside the start marker raises.
  const size_t start = text.find(kReplyStart);
  const size_t end = text.find(kReplyEnd);
  const size_t from = start + std::strlen(kReplyStart);
  if (start == std::string::npos || end == std::string::npos || end < from) Raise(kMsgReplyFormat);
  return text.substr(from, end - from);
}

// Splits the remote path of a record into folder and plain file name. The
// folder ends at the last "\", "/" or ":"; the name must be a plain file name,
// since it becomes a local path.
void SplitRemotePath(const std::string& path, std::string& dir, std::string& name) {
  // Example: pub\files\pack.zip gives dir pub/files/ and name pack.zip; a path ending in a
  // separator leaves an empty name and raises.
  const size_t cut = path.find_last_of("\\/:");
  name = cut == std::string::npos ? path : path.substr(cut + 1);
  dir = cut == std::string::npos ? std::string() : Trim(path.substr(0, cut + 1));
  for (char& c : dir)
    if (c == '\\') c = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (name.empty() || name == "." || name == "..") Raise(kMsgBadFtpInfo);
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) Raise(kMsgBadFtpInfo);
}

}  // namespace

std::string RebuildLines(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      out += text.substr(i) + "\r\n";
      break;
    }
    out += text.substr(i, end - i) + "\r\n";
    i = end + 1;
    // Only a CR followed directly by an LF is one break; an LF followed by a CR makes two, with an
    // empty line between them.
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

TVxServerReply ParseReplyEnvelope(const std::string& body) {
  const std::string text = RebuildLines(DecodeToolText(body));
  if (text.empty()) Raise(kMsgReplyEmpty);
  // Lines are rebuilt both before and after the markers are cut, so a non-empty inner text always
  // ends with CR LF. Example: inner ok:1.2 becomes ok:1.2 plus CR LF, giving kind "OK:" and
  // payload "1.2" plus CR once the last character is dropped.
  const std::string proper = RebuildLines(BetweenMarkers(text));
  if (proper.size() < 3) Raise(kMsgReplyShort);
  TVxServerReply reply;
  reply.kind = UpperAscii(proper.substr(0, 3));
  if (proper.size() > 3) reply.payload = proper.substr(3, proper.size() - 4);
  return reply;
}

TVxServerError ParseErrorPayload(const std::string& payload) {
  TVxServerError e;
  std::string message = payload;
  // Example: "#12#Sin acceso" gives code 12 and message "Sin acceso"; "#x#Fallo" gives code -1;
  // "#12" has no second "#", so it is kept whole as the message with code 0.
  const size_t second = payload.size() > 1 ? payload.find('#', 1) : std::string::npos;
  if (!payload.empty() && payload[0] == '#' && second != std::string::npos) {
    if (!TryParseInt(payload.substr(1, second - 1), e.code)) e.code = -1;
    message = payload.substr(second + 1);
  }
  e.message = ReplaceAll(message, "\n", "");
  return e;
}

TVxFtpRecord ReadFtpRecord(const std::string& text, bool firstIsVersion) {
  std::vector<std::string> f;
  std::string rest = Trim(text);
  const size_t sepLen = std::strlen(kFieldSeparator);
  // Exactly six separators are cut. Everything after the sixth, further separators included,
  // becomes the seventh field, the remote path; fewer than six separators raise.
  while (f.size() < 6) {
    const size_t at = rest.find(kFieldSeparator);
    if (at == std::string::npos) Raise(kMsgBadFtpInfo);
    f.push_back(Trim(rest.substr(0, at)));
    rest.erase(0, at + sepLen);
  }
  f.push_back(Trim(rest));

  TVxFtpRecord r;
  if (firstIsVersion) {
    if (!VersionValida(f[0])) Raise(kMsgBadFtpInfo);
    r.first = FormatVersion(f[0]);
  } else {
    r.first = UpperAscii(f[0]);
  }
  r.host = f[1];
  r.user = f[2];
  r.password = f[3];
  int64_t port = 0;
  // Host, user, password and path must not be empty, and the port must be an integer other than -1
  // that fits in 32 bits.
  if (r.host.empty() || r.user.empty() || r.password.empty() || f[6].empty() ||
      !TryParseInt(f[4], port) || port == -1 || port < INT32_MIN || port > INT32_MAX)
    Raise(kMsgBadFtpInfo);
  r.port = static_cast<int32_t>(port);
  // Any failure of the boolean field is reported with the same FTP message as the other fields.
  try {
    r.tls = BooleanString(f[5]);
  } catch (const EVxError&) {
    Raise(kMsgBadFtpInfo);
  }
  SplitRemotePath(f[6], r.dir, r.fileName);
  return r;
}

std::vector<std::string> SplitPackList(const std::string& payload, bool& overLimit) {
  std::vector<std::string> records;
  const size_t sepLen = std::strlen(kEntrySeparator);
  size_t from = 0;
  size_t at = payload.find(kEntrySeparator);
  // Example: "A[|@#@|]B[|@#@|]rest" yields A and B; rest has no separator after it, so it is
  // dropped and overLimit stays false.
  while (at != std::string::npos && records.size() < static_cast<size_t>(kMaxPackRecords)) {
    records.push_back(payload.substr(from, at - from));
    from = at + sepLen;
    at = payload.find(kEntrySeparator, from);
  }
  // True only when the loop stopped at the cap while another separator still lay ahead.
  overLimit = at != std::string::npos;
  return records;
}

std::string PackListVersion(int n) {
  // Builds the text from n / 100 and n % 100, so 123 gives "1.23" before FormatVersion.
  return FormatVersion(std::to_string(n / 100) + "." + std::to_string(n % 100));
}

}  // namespace vx
