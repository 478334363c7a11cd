// Replies of the company's update site: the envelope between the markers, the
// reply kind and payload, error payloads, FTP information records and pack
// lists. Every fault raises EVxError with the message the user is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

inline constexpr const char* kReplyStart = "[&%$#@|]";
inline constexpr const char* kReplyEnd = "[|@#$%&]";
inline constexpr const char* kFieldSeparator = "[|@#]";
inline constexpr const char* kEntrySeparator = "[|@#@|]";
inline constexpr const char* kNoNewerVersion = "NO_NEWER_VERSION";
inline constexpr int kMaxPackRecords = 9999;

inline constexpr const char* kMsgReplyEmpty = "La respuesta del servidor esta vacía.";
inline constexpr const char* kMsgReplyFormat =
    "La respuesta del servidor no tiene el formato esperado.";
inline constexpr const char* kMsgReplyShort =
    "La respuesta del servidor no tiene la longitud mínima.";
inline constexpr const char* kMsgBadFtpInfo =
    "La información FTP de la respuesta del servidor no es válida.";

// Splits at CR, LF or CR LF and ends every line, the last one included, with
// CR LF. An empty text has no lines and stays empty.
std::string RebuildLines(const std::string& text);

struct TVxServerReply {
  std::string kind;     // first three characters, upper-cased ("OK:", "ER:", ...)
  std::string payload;  // from the fourth character on, less the final LF
};

// Reads a reply body (Windows-1252 or UTF-8 bytes; the result is UTF-8).
TVxServerReply ParseReplyEnvelope(const std::string& body);

// An "ER:" payload: "#" code "#" message, or a message alone. Every LF of the
// message is dropped; its CRs, the final one included, stay (a CR is a line
// break when the message is shown).
struct TVxServerError {
  int64_t code = 0;  // 0 without a code, -1 when the code is no integer
  std::string message;
};
TVxServerError ParseErrorPayload(const std::string& payload);

// One FTP information record. The file name is a plain name, safe to use as a
// local file name; the remote folder ends with "/" or is empty.
struct TVxFtpRecord {
  std::string first;  // version in normal form, or program code upper-cased
  std::string host;
  std::string user;
  std::string password;
  int32_t port = 0;
  bool tls = true;
  std::string dir;
  std::string fileName;
};
TVxFtpRecord ReadFtpRecord(const std::string& record, bool firstIsVersion);

// The records of a pack list payload, each one ended by the entry separator
// (text after the last separator is ignored); at most kMaxPackRecords.
// overLimit is true when more records follow the last one taken.
std::vector<std::string> SplitPackList(const std::string& payload, bool& overLimit);

// Version of the n-th record of a pack list (n from 1): 1 -> 00.01, 100 -> 01.00.
std::string PackListVersion(int n);

}  // namespace vx
