// Test kit of the Internet update tests: the update site's table for the lab's
// FTP server (tools/update_site.py, tools/ftp_server.py through transfer_lab.h)
// and counting what the site was asked.
#pragma once
#include <map>
#include <string>

#include "common/VxText.h"
#include "integration/transfer_lab.h"

namespace vxtest {

// JSON text of a JSON string value (quotes and backslashes escaped).
inline std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The record that sends a version's pack to the lab's FTP server; remotePath
// is written as the company's site writes it ("packs\\AB0512.zip").
inline std::string FtpRecord(int port, bool tls, const std::string& remotePath) {
  return std::string("{\"host\": ") + JsonText(tls ? "localhost" : "127.0.0.1") +
         ", \"user\": " + JsonText(TransferLab::kFtpUser) +
         ", \"password\": " + JsonText(TransferLab::kFtpPassword) + ", \"port\": \"" +
         std::to_string(port) + "\", \"tls\": \"" + (tls ? "S" : "N") +
         "\", \"path\": " + JsonText(remotePath) + "}";
}

// The site's table: the versions of one program (version -> record) and the
// behaviours chosen by the warranty code (code -> behaviour object).
inline std::string SiteTable(const std::string& appCode,
                             const std::map<std::string, std::string>& versions,
                             const std::map<std::string, std::string>& behaviours = {}) {
  std::string v, b;
  for (const auto& [version, record] : versions)
    v += (v.empty() ? "" : ", ") + JsonText(version) + ": " + record;
  for (const auto& [code, behaviour] : behaviours)
    b += (b.empty() ? "" : ", ") + JsonText(code) + ": " + behaviour;
  return "{\"apps\": {" + JsonText(appCode) + ": {\"versions\": {" + v + "}}}, \"behaviours\": {" +
         b + "}}";
}

// How many version queries (newest version or one version's pack) the site got.
inline int VersionQueries(int sitePort) {
  int n = 0;
  for (const std::string& line : vx::SplitLines(TransferLab::Get().SiteRequests(sitePort)))
    n += line.find("/soporte/lnk_upd.asp?") != std::string::npos;
  return n;
}

}  // namespace vxtest
