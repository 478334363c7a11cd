// The lab of the transfer and Internet update tests: starts the local update
// site (tools/update_site.py) and the real FTP server (tools/ftp_server.py
// around proftpd) on free loopback ports inside the sandbox, with the test
// certificate authority, and stops them when the test program ends; writes the
// site's table and counts what the site was asked.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vxtest {

// A helper process that prints one line ("READY port=N ..." for the servers)
// and serves until its standard input closes.
class ServerProcess {
 public:
  ServerProcess(const std::vector<std::string>& argv, const std::string& errFile);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  int Port() const { return port_; }
  const std::string& FirstLine() const { return line_; }

 private:
  std::string line_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// The servers of one test program, started on first use.
class TransferLab {
 public:
  static TransferLab& Get();
  void StopAll() { servers_.clear(); }

  // Folder of the test authority: ca.pem, server.{pem,key}, rogue.{pem,key}.
  const std::string& CaDir();

  // The update site with this table; cert "" (plain HTTP), "server" (signed by
  // the test authority) or "rogue" (signed by an unknown authority).
  int Site(const std::string& tableJson, const std::string& cert = "");
  std::string SiteRequests(int port);

  // The FTP server (proftpd), user kFtpUser / kFtpPassword, files under
  // FtpRoot(). cert "" is plain FTP, else implicit FTPS; rate limits
  // downloads in KiB/s (0 = no limit).
  static constexpr const char* kFtpUser = "vxpacks";
  static constexpr const char* kFtpPassword = "S3cr3t pw#1";
  const std::string& FtpRoot();
  // The name of a folder under FtpRoot() that no run has used ("<hint>N/").
  std::string NewFtpFolder(const std::string& hint);
  int Ftp(const std::string& cert = "", int rate = 0);
  // Forgets the downloads logged so far (each test counts its own).
  void ClearFtpLogs();
  // Bytes sent by the server for every download of that file ("RETR" lines
  // of its transfer log), in order.
  std::vector<long long> FtpSent(int port, const std::string& fileName);

 private:
  std::string caDir_;
  std::string ftpRoot_;
  int ftpFolders_ = 0;
  std::map<std::string, std::unique_ptr<ServerProcess>> servers_;
  std::map<int, std::string> siteLogs_;
  std::map<int, std::string> ftpDirs_;
};

// Stops the lab's servers when the test program ends.
class TransferLabEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { TransferLab::Get().StopAll(); }
};

// A port on which nothing listens (bound, then closed).
int ClosedPort();

// ---- the update site's table (tools/update_site.py --table) ----

// JSON text of a JSON string value (quotes and backslashes escaped).
std::string JsonText(const std::string& text);

// The record that sends a version's pack to the lab's FTP server; remotePath
// is written as the company's site writes it ("packs\\AB0512.zip").
std::string FtpRecord(int port, bool tls, const std::string& remotePath);

// The site's table: the versions of one program (version -> record) and the
// behaviours chosen by the warranty code (code -> behaviour object).
std::string SiteTable(const std::string& appCode,
                      const std::map<std::string, std::string>& versions,
                      const std::map<std::string, std::string>& behaviours = {});

// How many version queries (newest version or one version's pack) the site got.
int VersionQueries(int sitePort);

}  // namespace vxtest
