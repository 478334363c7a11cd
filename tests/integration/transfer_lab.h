// Test lab of the transfer tests: starts the local update site
// (tools/update_site.py) and the real FTP server (tools/ftp_server.py around
// proftpd) on free loopback ports inside the sandbox, with the test
// certificate authority, and stops them when the test program ends. Also a
// recording engine interface and a small application object.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "support/VxSandbox.h"

namespace vxtest {

// A helper process that prints one line ("READY port=N ..." for the servers)
// and serves until its standard input closes.
class ServerProcess {
 public:
  ServerProcess(const std::vector<std::string>& argv, const std::string& errFile) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (err >= 0) dup2(err, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    line_ = line;
    const size_t at = line.find("port=");
    if (line.rfind("READY", 0) == 0 && at != std::string::npos)
      port_ = std::stoi(line.substr(at + 5));
  }
  ~ServerProcess() {
    if (stdin_ >= 0) close(stdin_);  // the helper stops its server and exits
    if (pid_ > 0) {
      for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(20000);
      if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
      }
    }
  }
  int Port() const { return port_; }
  const std::string& FirstLine() const { return line_; }

 private:
  std::string line_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

inline std::string ToolPath(const std::string& name) {
  return std::string(VX_SOURCE_DIR) + "/tools/" + name;
}

// The servers of one test program, started on first use.
class TransferLab {
 public:
  static TransferLab& Get() {
    static TransferLab lab;
    return lab;
  }
  void StopAll() { servers_.clear(); }

  // Folder of the test authority: ca.pem, server.{pem,key}, rogue.{pem,key}.
  const std::string& CaDir() {
    if (caDir_.empty()) {
      caDir_ = MakeTempDir("ca");
      RunResult r = RunProgram("/bin/bash", {ToolPath("make_test_ca.sh"), caDir_});
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    return caDir_;
  }

  // The update site with this table; cert "" (plain HTTP), "server" (signed by
  // the test authority) or "rogue" (signed by an unknown authority).
  int Site(const std::string& tableJson, const std::string& cert = "") {
    const std::string key = "site:" + cert + ":" + tableJson;
    auto it = servers_.find(key);
    if (it != servers_.end()) return it->second->Port();
    const std::string dir = MakeTempDir("site");
    WriteFile(dir + "table.json", tableJson);
    std::vector<std::string> argv = {"python3", ToolPath("update_site.py"),
                                     "--table", dir + "table.json",
                                     "--log",   dir + "requests.log"};
    if (!cert.empty()) {
      argv.insert(argv.end(), {"--tls", CaDir() + cert + ".pem", CaDir() + cert + ".key"});
    }
    auto p = std::make_unique<ServerProcess>(argv, dir + "stderr.log");
    const int port = p->Port();
    EXPECT_GT(port, 0) << ReadFile(dir + "stderr.log");
    siteLogs_[port] = dir + "requests.log";
    servers_[key] = std::move(p);
    return port;
  }
  std::string SiteRequests(int port) { return ReadFile(siteLogs_[port]); }

  // The FTP server (proftpd), user kFtpUser / kFtpPassword, files under
  // FtpRoot(). cert "" is plain FTP, else implicit FTPS; rate limits
  // downloads in KiB/s (0 = no limit).
  static constexpr const char* kFtpUser = "vxpacks";
  static constexpr const char* kFtpPassword = "S3cr3t pw#1";
  const std::string& FtpRoot() {
    if (ftpRoot_.empty()) ftpRoot_ = MakeTempDir("ftproot");
    return ftpRoot_;
  }
  int Ftp(const std::string& cert = "", int rate = 0) {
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
    EXPECT_GT(port, 0) << ReadFile(dir + "stderr.log") << ReadFile(dir + "proftpd.out");
    ftpDirs_[port] = dir;
    servers_[key] = std::move(p);
    return port;
  }
  // Forgets the downloads logged so far (each test counts its own).
  void ClearFtpLogs() {
    for (const auto& [port, dir] : ftpDirs_)
      if (FILE* f = fopen((dir + "xfer.log").c_str(), "w")) fclose(f);
  }
  // Bytes sent by the server for every download of that file ("RETR" lines
  // of its transfer log), in order.
  std::vector<long long> FtpSent(int port, const std::string& fileName) {
    std::vector<long long> sent;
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

 private:
  std::string caDir_;
  std::string ftpRoot_;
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
inline int ClosedPort() {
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

// The engine interface as the masters see it, recording what they report.
class RecordingComm : public vx::TProcessMasterCommInterface {
 public:
  std::vector<std::string> statuses, actions, logs;
  std::vector<int> actionKinds, progress, modes;
  bool cancelled = false;
  // Asked on every IsCancelled; once it answers true the run stays cancelled.
  std::function<bool()> cancelWhen;
  // Called on every ShowStatus with the text.
  std::function<void(const std::string&)> onStatus;

  bool IsCancelled() override {
    if (!cancelled && cancelWhen && cancelWhen()) cancelled = true;
    return cancelled;
  }
  void ShowStatus(const std::string& t) override {
    statuses.push_back(t);
    if (onStatus) onStatus(t);
  }
  void ShowAction(const std::string& t, int kind) override {
    actions.push_back(t);
    actionKinds.push_back(kind);
  }
  void SetProgress(int p) override { progress.push_back(p); }
  void SetMode(int m) override { modes.push_back(m); }
  void WriteLog(const std::string& t) override { logs.push_back(t); }
  // Everything shown or logged, one text.
  std::string AllText() const {
    std::string all;
    for (const auto* v : {&statuses, &actions, &logs})
      for (const std::string& s : *v) all += s + "\n";
    return all;
  }

  void SetSetupFormComm(vx::TSetupFormCommInterface*) override {}
  void GetVariable(const std::string&, std::string&) override {}
  void SetVariable(const std::string&, const std::string&) override {}
  void ReplaceVariables(const std::string& t, std::string& r) override { r = t; }
  void SetTextToFixedSizeLabel(const std::string&, vx::IVxFixedLabel*, bool) override {}
  void UserNext(bool) override {}
  void UserCancel(bool v) override { cancelled = v; }
  bool IsStarted() override { return true; }
  int RunProcess() override { return 0; }
  std::vector<std::string> SplitCommandLine(const std::string&) override { return {}; }
  void ShowDetail(const std::string&) override {}
  void GetResponse(int, std::string&) override {}
  void SetTitle(const std::string&) override {}
  void ShowVariableList() override {}
};

// An application whose program lies in a folder of the sandbox (where the
// settings file is looked for); counts the message pumps.
class SandboxApp : public vx::IVxApplication {
 public:
  explicit SandboxApp(const std::string& folder) : exe_(folder + "setup") {}
  int pumps = 0;
  void ProcessMessages() override { ++pumps; }
  bool Terminated() const override { return false; }
  void Terminate() override {}
  const std::vector<std::string>& Params() const override { return params_; }
  std::string ExeName() const override { return exe_; }
  void SetTitle(const std::string&) override {}
  std::string Title() const override { return ""; }

 private:
  std::string exe_;
  std::vector<std::string> params_;
};

}  // namespace vxtest
