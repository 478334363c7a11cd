/*
 * Starts and tracks the helper server processes that the transfer tests talk to, and builds the
 * JSON table that the update site serves. ServerProcess forks a helper with pipes on its standard
 * input and output, takes the port from the first line the helper prints, and on destruction
 * closes that input and waits for the helper to exit, sending SIGTERM if it does not. TransferLab
 * is one shared instance that keeps one process per key (kind, certificate, and the table or the
 * rate), so repeated calls with the same arguments reuse the running server. The CA folder and the
 * FTP root are made on first use, and each server's logs are found later by port through siteLogs_
 * and ftpDirs_.
 */
#include "support/VxTransferLab.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "common/VxText.h"
#include "support/VxSandbox.h"

namespace vxtest {

// The pipes carry O_CLOEXEC, so the original descriptors close at exec; only the dup2 copies on 0
// and 1, which do not inherit the flag, reach the helper.
ServerProcess::ServerProcess(const std::vector<std::string>& argv, const std::string& errFile) {
  int in[2], out[2];
  // If a pipe cannot be made, pid_ stays -1 and port_ stays 0, so Port() returns 0 and the
  // callers' EXPECT_GT reports it.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = fork();
  // In the child, standard input reads from the in pipe and standard output writes to the out
  // pipe; standard error is appended to errFile, or inherited if errFile cannot be opened.
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execvp searches PATH for argv[0] (for example "python3"); on failure exit code 127 closes
    // the pipe, so the parent reads EOF and gets no port.
    execvp(args[0], args.data());
    _exit(127);
  }
  // Closing out[1] here is needed: otherwise the read below would never see EOF if the helper died
  // before printing its line.
  close(in[0]);
  close(out[1]);
  stdin_ = in[1];
  std::string line;
  // Reads byte by byte and stops at the first newline, so nothing past the ready line is consumed.
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  line_ = line;
  // For "READY port=8021 x", stoi parses "8021 x" and stops at the space, giving 8021; a line not
  // starting with READY leaves port_ at 0.
  const size_t at = line.find("port=");
  if (line.rfind("READY", 0) == 0 && at != std::string::npos)
    port_ = std::stoi(line.substr(at + 5));
}

ServerProcess::~ServerProcess() {
  // EOF on its standard input is the helper's signal to stop.
  if (stdin_ >= 0) close(stdin_);  // the helper stops its server and exits
  if (pid_ > 0) {
    // Polls up to 100 times at 20 ms (about 2 s); while the child still runs, waitpid with WNOHANG
    // returns 0.
    for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(20000);
    // A helper still running is terminated, and the blocking wait reaps it so no zombie is left.
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
}

// Created on the first call; TransferLabEnvironment::TearDown stops its servers before static
// destruction.
TransferLab& TransferLab::Get() {
  static TransferLab lab;
  return lab;
}

// An empty caDir_ means the authority was not made yet; once it is set, the script is not run
// again, even if it failed.
const std::string& TransferLab::CaDir() {
  if (caDir_.empty()) {
    caDir_ = MakeTempDir("ca");
    RunResult r = RunProgram("/bin/bash", {ToolPath("make_test_ca.sh"), caDir_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  return caDir_;
}

int TransferLab::Site(const std::string& tableJson, const std::string& cert) {
  // The whole table text is part of the key, so a different table starts another server on another
  // port.
  const std::string key = "site:" + cert + ":" + tableJson;
  auto it = servers_.find(key);
  if (it != servers_.end()) return it->second->Port();
  const std::string dir = MakeTempDir("site");
  // The folder name is joined directly to file names, so it is taken to end with "/".
  WriteFile(dir + "table.json", tableJson);
  std::vector<std::string> argv = {"python3", ToolPath("update_site.py"),
                                   "--table", dir + "table.json",
                                   "--log",   dir + "requests.log"};
  if (!cert.empty()) {
    // The certificate and key are files named after cert in CaDir, for example "server" gives
    // server.pem and server.key.
    argv.insert(argv.end(), {"--tls", CaDir() + cert + ".pem", CaDir() + cert + ".key"});
  }
  auto p = std::make_unique<ServerProcess>(argv, dir + "stderr.log");
  const int port = p->Port();
  EXPECT_GT(port, 0) << ReadFile(dir + "stderr.log");
  // Keyed by port so SiteRequests can find the log later.
  siteLogs_[port] = dir + "requests.log";
  servers_[key] = std::move(p);
  return port;
}

// port should be one returned by Site; operator[] inserts an empty path for any other port.
std::string TransferLab::SiteRequests(int port) { return ReadFile(siteLogs_[port]); }

const std::string& TransferLab::FtpRoot() {
  if (ftpRoot_.empty()) ftpRoot_ = MakeTempDir("ftproot");
  return ftpRoot_;
}

std::string TransferLab::NewFtpFolder(const std::string& hint) {
  // The counter is shared by all hints, so "a" then "b" gives "a1/" then "b2/".
  return hint + std::to_string(++ftpFolders_) + "/";
}

int TransferLab::Ftp(const std::string& cert, int rate) {
  // The rate is part of the key, so a limited and an unlimited server can run side by side over
  // the same FtpRoot.
  const std::string key = "ftp:" + cert + ":" + std::to_string(rate);
  auto it = servers_.find(key);
  if (it != servers_.end()) return it->second->Port();
  const std::string dir = MakeTempDir("ftp");
  std::vector<std::string> argv = {"python3",    ToolPath("ftp_server.py"),
                                   "--dir",      dir,
                                   "--root",     FtpRoot(),
                                   "--user",     kFtpUser,
                                   "--password", kFtpPassword};
  if (!cert.empty())
    argv.insert(argv.end(), {"--tls", CaDir() + cert + ".pem", CaDir() + cert + ".key"});
  if (rate > 0) argv.insert(argv.end(), {"--rate", std::to_string(rate)});
  auto p = std::make_unique<ServerProcess>(argv, dir + "stderr.log");
  const int port = p->Port();
  // The FTP server's own output file is attached as well, to explain a start that failed.
  EXPECT_GT(port, 0) << ReadFile(dir + "stderr.log") << ReadFile(dir + "proftpd.out");
  ftpDirs_[port] = dir;
  servers_[key] = std::move(p);
  return port;
}

void TransferLab::ClearFtpLogs() {
  // Opening a log with "w" empties it, and creates it if it is missing.
  for (const auto& [port, dir] : ftpDirs_)
    if (FILE* f = fopen((dir + "xfer.log").c_str(), "w")) fclose(f);
}

std::vector<long long> TransferLab::FtpSent(int port, const std::string& fileName) {
  std::vector<long long> sent;
  // Each "RETR " line is read as "RETR <bytes> <path>"; "RETR 4096 /r/p1/AB.zip" with fileName
  // "AB.zip" matches by suffix and adds 4096.
  for (const std::string& line : vx::SplitLines(ReadFile(ftpDirs_[port] + "xfer.log"))) {
    if (line.rfind("RETR ", 0) != 0) continue;
    const size_t sp = line.find(' ', 5);
    const std::string path = line.substr(sp + 1);
    if (path.size() >= fileName.size() &&
        path.compare(path.size() - fileName.size(), fileName.size(), fileName) == 0)
      sent.push_back(std::stoll(line.substr(5, sp - 5)));
  }
  return sent;
}

// Binding port 0 lets the kernel pick a free loopback port; the socket is closed after its number
// is read, so nothing listens there.
int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Only quotes and backslashes are escaped: a"b\c becomes "a\"b\\c".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string FtpRecord(int port, bool tls, const std::string& remotePath) {
  // The port and the tls flag ("S" or "N") are written as JSON strings, not as a number and a
  // boolean.
  return std::string("{\"host\": ") + JsonText(tls ? "localhost" : "127.0.0.1") +
         ", \"user\": " + JsonText(TransferLab::kFtpUser) +
         ", \"password\": " + JsonText(TransferLab::kFtpPassword) + ", \"port\": \"" +
         std::to_string(port) + "\", \"tls\": \"" + (tls ? "S" : "N") +
         "\", \"path\": " + JsonText(remotePath) + "}";
}

std::string SiteTable(const std::string& appCode,
                      const std::map<std::string, std::string>& versions,
                      const std::map<std::string, std::string>& behaviours) {
  std::string v, b;
  // Records and behaviours are inserted as raw JSON, joined with ", " in key order.
  for (const auto& [version, record] : versions)
    v += (v.empty() ? "" : ", ") + JsonText(version) + ": " + record;
  for (const auto& [code, behaviour] : behaviours)
    b += (b.empty() ? "" : ", ") + JsonText(code) + ": " + behaviour;
  // SiteTable("AB", {{"05.12", R}}) gives {"apps": {"AB": {"versions": {"05.12": R}}},
  // "behaviours": {}}.
  return "{\"apps\": {" + JsonText(appCode) + ": {\"versions\": {" + v + "}}}, \"behaviours\": {" +
         b + "}}";
}

// Each request-log line containing the version query path adds 1, because the bool converts to 0
// or 1.
int VersionQueries(int sitePort) {
  int n = 0;
  for (const std::string& line : vx::SplitLines(TransferLab::Get().SiteRequests(sitePort)))
    n += line.find("/soporte/lnk_upd.asp?") != std::string::npos;
  return n;
}

}  // namespace vxtest
