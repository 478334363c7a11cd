// Pack downloads from a real FTP server (proftpd started by tools/ftp_server.py)
// over plain FTP and implicit FTPS: whole downloads, resume, restart, files
// larger or shorter than expected, missing files and folders, wrong logins,
// certificates, cancellation, and the way from the update site's answer to
// the downloaded pack.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/VxFaultPlatform.h"
#include "support/VxFakeApp.h"
#include "support/VxRecordingComm.h"
#include "support/VxSandbox.h"
#include "support/VxTinyFs.h"
#include "support/VxTransferLab.h"
#include "transfer/uVxFTPMaster.h"
#include "transfer/uVxHTTPMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

using vxtest::TransferLab;

// Registers the lab environment when the program starts; the test framework takes ownership of it
// and sets it up before the tests run.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new vxtest::TransferLabEnvironment);

constexpr int64_t kPackSize = 1000000;
const std::string kPack = "AB0512.zip";

// Fills the pack with a fixed pseudo-random sequence: each byte is the top 8 bits of a 32-bit
// linear congruential state, so every run makes the same bytes and a partial file can be compared
// with a prefix of the pack.
std::string PackBytes(int64_t size) {
  std::string s(static_cast<size_t>(size), '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

const std::string& Pack() {
  // Built once, on first use.
  static const std::string bytes = PackBytes(kPackSize);
  return bytes;
}

// The server's files: pub/AB0512.zip, empty.zip.
const std::string& FtpRoot() {
  // The files are written only while the pack is missing, so later calls just return the root.
  const std::string& root = TransferLab::Get().FtpRoot();
  if (!vxtest::Exists(root + "pub/" + kPack)) {
    vxtest::WriteFile(root + "pub/" + kPack, Pack());
    vxtest::WriteFile(root + "empty.zip", "");
  }
  return root;
}

class FtpDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no authority file set, the lab's certificates are not trusted unless a test calls
    // TrustTestAuthority.
    unsetenv("VX_CA_FILE");
    folder_ = vxtest::MakeTempDir("prog");
    app_.exe = folder_ + "setup";  // the settings file is looked for beside it
    v_ = std::make_unique<TVxValidatorMaster>(&app_);
    // The updates folder given here matches the PackFolder that Node fills in.
    v_->SetVariable("updatepath", folder_ + "updates/");
    ftp_.SetMasters(&comm_, v_.get(), &app_);
    FtpRoot();
    // Clears the servers' logs so that Sent reports only this test's transfers.
    TransferLab::Get().ClearFtpLogs();
  }
  void TearDown() override {
    unsetenv("VX_CA_FILE");
    // Restores the default platform if a test left a fault platform installed.
    SetPlatform(nullptr);
  }
  // A node as the update site fills it, for the lab's server on port.
  TVxVersionNode Node(int port, bool tls = false, const std::string& dir = "pub/",
                      const std::string& name = kPack) const {
    TVxVersionNode n;
    n.Version = "05.12";
    n.FtpHost = tls ? "localhost" : "127.0.0.1";  // certificates name "localhost"
    n.FtpPort = port;
    n.FtpUser = TransferLab::kFtpUser;
    n.FtpPassword = TransferLab::kFtpPassword;
    n.FtpTls = tls;
    n.FtpDir = dir;
    n.PackFileName = name;
    n.PackFolder = folder_ + "updates/";
    return n;
  }
  std::string Local(const std::string& name = kPack) const { return folder_ + "updates/" + name; }
  void TrustTestAuthority() {
    setenv("VX_CA_FILE", (TransferLab::Get().CaDir() + "ca.pem").c_str(), 1);
  }
  std::string LastText() const { return v_->GetVariable("LastText"); }
  // The byte counts of the pack transfers the server on port logged, one entry per transfer.
  std::vector<long long> Sent(int port) { return TransferLab::Get().FtpSent(port, kPack); }
  // The first status line that shows a percentage.
  std::string FirstPercentLine() const {
    for (const std::string& s : comm_.statuses)
      if (s.rfind("Descargando... (", 0) == 0) return s;
    return "";
  }

  std::string folder_;
  vxtest::FakeApp app_;
  std::unique_ptr<TVxValidatorMaster> v_;
  vxtest::RecordingComm comm_;
  TVxFTPMaster ftp_;
};

TEST_F(FtpDownload, DownloadsAWholePack) {
  // A throttled server, so that the pack arrives in many blocks.
  const int port = TransferLab::Get().Ftp("", 4000);
  TVxVersionNode node = Node(port);
  // The second argument true restarts the download from zero, and the third selects simple mode,
  // as the later tests show.
  ASSERT_TRUE(ftp_.GetVersion(&node, false, false)) << LastText() << comm_.AllText();
  EXPECT_EQ(LastText(), "Descargado.");
  EXPECT_EQ(vxtest::ReadFile(Local()), Pack());
  // One transfer that carried the whole pack.
  EXPECT_EQ(Sent(port), std::vector<long long>{kPackSize});
  ASSERT_EQ(comm_.actions.size(), 1u);
  EXPECT_EQ(comm_.actions[0], "Descargando actualización 05.12...");
  EXPECT_EQ(comm_.actionKinds[0], 6);
  ASSERT_GE(comm_.statuses.size(), 4u);
  EXPECT_EQ(comm_.statuses[0], "Conectando con el servidor de actualizaciones...");
  EXPECT_EQ(comm_.statuses[1], "Conectado.");
  EXPECT_EQ(comm_.statuses[2], "Descargando... (0 %)");
  EXPECT_EQ(comm_.statuses.back(), "Descargado.");
  int withSpeed = 0;
  int lastPercent = -1;
  for (const std::string& s : comm_.statuses) {
    if (s.rfind("@Descargando... (", 0) != 0) continue;
    // substr(17) skips "@Descargando... (", which is 17 characters, and std::stoi stops at the
    // blank before the percent sign.
    const int p = std::stoi(s.substr(17));
    EXPECT_GT(p, lastPercent) << s;  // one line per new whole percentage
    lastPercent = p;
    // A line ending in "/s" shows a transfer speed.
    if (s.size() > 3 && s.compare(s.size() - 2, 2, "/s") == 0) ++withSpeed;
  }
  EXPECT_EQ(lastPercent, 100);
  EXPECT_GT(withSpeed, 0);
  EXPECT_EQ(comm_.progress.back(), 100);
  // The FTP password never appears in any text shown to the user.
  EXPECT_EQ(comm_.AllText().find(TransferLab::kFtpPassword), std::string::npos);
}

TEST_F(FtpDownload, DownloadsOverImplicitTlsFromATrustedServerOnly) {
  const int port = TransferLab::Get().Ftp("server");
  TVxVersionNode node = Node(port, true);
  // Without the test authority trusted, the connection fails before any transfer.
  EXPECT_FALSE(ftp_.GetVersion(&node, false, false));  // unknown authority
  EXPECT_EQ(LastText(), "No se pudo conectar al servidor.");
  EXPECT_TRUE(Sent(port).empty());

  TrustTestAuthority();
  ASSERT_TRUE(ftp_.GetVersion(&node, false, false)) << LastText() << comm_.AllText();
  EXPECT_EQ(vxtest::ReadFile(Local()), Pack());

  // A second lab server whose certificate is refused even with the test authority trusted; no file
  // may be left behind.
  const int rogue = TransferLab::Get().Ftp("rogue");
  std::filesystem::remove(Local());
  TVxVersionNode other = Node(rogue, true);
  EXPECT_FALSE(ftp_.GetVersion(&other, false, false));
  EXPECT_EQ(LastText(), "No se pudo conectar al servidor.");
  EXPECT_FALSE(vxtest::Exists(Local()));
}

struct RefusalCase {
  const char* what;
  std::function<void(TVxVersionNode&)> change;
  const char* text;
};

TEST_F(FtpDownload, ReportsWhatTheServerRefuses) {
  const int port = TransferLab::Get().Ftp();
  // Login failures and a closed port all give the same connection text, while a missing file and a
  // missing folder each have their own.
  const RefusalCase cases[] = {
      {"wrong password", [](TVxVersionNode& n) { n.FtpPassword = "wrong#pw"; },
       "No se pudo conectar al servidor."},
      {"unknown user", [](TVxVersionNode& n) { n.FtpUser = "nobody"; },
       "No se pudo conectar al servidor."},
      {"missing file", [](TVxVersionNode& n) { n.PackFileName = "AB0599.zip"; },
       "La actualización a descargar no se encuentra en el servidor."},
      {"missing folder", [](TVxVersionNode& n) { n.FtpDir = "nothere/"; },
       "No se ha podido cambiar al subdirectorio indicado."},
      {"closed port", [](TVxVersionNode& n) { n.FtpPort = vxtest::ClosedPort(); },
       "No se pudo conectar al servidor."},
  };
  for (const RefusalCase& c : cases) {
    TVxVersionNode node = Node(port);
    c.change(node);
    comm_.statuses.clear();
    EXPECT_FALSE(ftp_.GetVersion(&node, false, false)) << c.what;
    EXPECT_EQ(LastText(), c.text) << c.what;
    EXPECT_EQ(comm_.statuses.back(), c.text) << c.what;
    EXPECT_FALSE(vxtest::Exists(Local(node.PackFileName))) << c.what;
    // A wrong password stays out of the reported text as well.
    EXPECT_EQ(comm_.AllText().find("wrong#pw"), std::string::npos) << c.what;
    EXPECT_EQ(comm_.AllText().find(TransferLab::kFtpPassword), std::string::npos) << c.what;
  }
  // None of these cases got as far as a transfer.
  EXPECT_TRUE(Sent(port).empty());
}

TEST_F(FtpDownload, ChecksTheNodeBeforeConnecting) {
  // Each field check fails before any connection, so the port 21 given by Node below is never
  // tried.
  const std::pair<std::function<void(TVxVersionNode&)>, const char*> cases[] = {
      {[](TVxVersionNode& n) { n.FtpHost = " "; }, "Servidor FTP no indicado."},
      {[](TVxVersionNode& n) { n.FtpPort = 0; }, "Puerto FTP no indicado."},
      {[](TVxVersionNode& n) { n.FtpUser = ""; }, "Usuairo FTP no indicado."},
      {[](TVxVersionNode& n) { n.FtpPassword = " "; }, "Password FTP no indicada."},
      {[](TVxVersionNode& n) { n.PackFileName = ""; }, "Fichero a descargar no indicado."},
      {[](TVxVersionNode& n) { n.PackFileName = "../AB0512.zip"; },
       "El nombre del fichero a descargar no es válido (../AB0512.zip)."},
  };
  for (const auto& [change, text] : cases) {
    TVxVersionNode node = Node(21);
    change(node);
    comm_.statuses.clear();
    EXPECT_FALSE(ftp_.GetVersion(&node, false, false)) << text;
    EXPECT_EQ(LastText(), text);
    // Exactly two statuses, the error heading and then the reason, and no connection status.
    ASSERT_EQ(comm_.statuses.size(), 2u) << text;
    EXPECT_EQ(comm_.statuses[0], "Error mientras se descargaba la actualización 05.12");
    EXPECT_EQ(comm_.statuses[1], text);
  }
  EXPECT_TRUE(comm_.actions.empty());  // nothing was started
}

TEST_F(FtpDownload, ResumesAPartialFileWithOnlyTheMissingBytes) {
  const int port = TransferLab::Get().Ftp();
  // 300000 bytes of 1000000 is 30 %, so progress starts there and the server sends the other
  // 700000.
  vxtest::WriteFile(Local(), Pack().substr(0, 300000));
  TVxVersionNode node = Node(port);
  ASSERT_TRUE(ftp_.GetVersion(&node, false, false)) << LastText();
  EXPECT_EQ(FirstPercentLine(), "Descargando... (30 %)");
  EXPECT_EQ(Sent(port), std::vector<long long>{kPackSize - 300000});
  EXPECT_EQ(vxtest::ReadFile(Local()), Pack());
}

TEST_F(FtpDownload, StartsAgainOnRestartOrWhenTheLocalFileIsLarger) {
  const int port = TransferLab::Get().Ftp();
  vxtest::WriteFile(Local(), std::string(300000, 'x'));  // a bad partial file
  TVxVersionNode node = Node(port);
  // With restart set, the bad partial file is discarded and the pack is downloaded from byte 0.
  ASSERT_TRUE(ftp_.GetVersion(&node, true, false)) << LastText();
  EXPECT_EQ(vxtest::ReadFile(Local()), Pack());
  EXPECT_EQ(FirstPercentLine(), "Descargando... (0 %)");

  // A local file larger than the remote one is downloaded anew even without restart, which makes
  // two whole transfers in all.
  vxtest::WriteFile(Local(), Pack() + "trailing bytes");
  ASSERT_TRUE(ftp_.GetVersion(&node, false, false)) << LastText();
  EXPECT_EQ(vxtest::ReadFile(Local()), Pack());
  EXPECT_EQ(Sent(port), (std::vector<long long>{kPackSize, kPackSize}));
}

TEST_F(FtpDownload, FailsWhenAWrongPartialFileCannotBeDeleted) {
  const int port = TransferLab::Get().Ftp();
  struct Case {
    std::string content;
    bool restart;
  };
  // Both kinds of wrong local file must be deleted before the download can start.
  const Case cases[] = {{std::string(300000, 'x'), true}, {Pack() + "more", false}};
  for (const Case& c : cases) {
    vxtest::WriteFile(Local(), c.content);
    TVxFaultPlatform faults;
    // Fails the first delete, so the wrong file cannot be removed.
    faults.FailAt(1, fkDelete);
    SetPlatform(&faults);
    TVxVersionNode node = Node(port);
    EXPECT_FALSE(ftp_.GetVersion(&node, c.restart, false));
    SetPlatform(nullptr);
    EXPECT_TRUE(faults.Fired());
    EXPECT_EQ(LastText(), "Error al descargar la actualización.");
    // The file is left as it was, and no data was appended to it.
    EXPECT_EQ(vxtest::ReadFile(Local()), c.content);  // not resumed from a wrong offset
  }
  EXPECT_TRUE(Sent(port).empty());
}

TEST_F(FtpDownload, CancelStopsTheTransferAndKeepsThePartialFile) {
  // A slow server, so that the download is surely in the middle when cancelled.
  const int slow = TransferLab::Get().Ftp("", 400);
  // Cancels once any '@Descargando' progress line has been reported, so the transfer is under way.
  comm_.cancelWhen = [this] {
    for (const std::string& s : comm_.statuses)
      if (s.rfind("@Descargando", 0) == 0) return true;
    return false;
  };
  TVxVersionNode node = Node(slow);
  EXPECT_FALSE(ftp_.GetVersion(&node, false, false));
  EXPECT_EQ(LastText(), "Cancelado.");
  EXPECT_EQ(comm_.statuses.back(), "Cancelado.");
  const std::string partial = vxtest::ReadFile(Local());
  ASSERT_GT(partial.size(), 0u);
  ASSERT_LT(partial.size(), static_cast<size_t>(kPackSize));
  // What was kept is an exact prefix of the pack.
  EXPECT_EQ(partial, Pack().substr(0, partial.size()));

  // The next download resumes where the cancelled one stopped.
  const int port = TransferLab::Get().Ftp();
  vxtest::RecordingComm fresh;
  // A fresh comm carries no cancel rule, so this download runs to the end.
  ftp_.SetProcessComm(&fresh);
  node.FtpPort = port;
  ASSERT_TRUE(ftp_.GetVersion(&node, false, false)) << LastText();
  // Only the bytes after the kept prefix are sent.
  EXPECT_EQ(Sent(port), std::vector<long long>{kPackSize - static_cast<long long>(partial.size())});
  EXPECT_EQ(vxtest::ReadFile(Local()), Pack());
}

// A download that finds the disk full says so and removes what it wrote (a
// partial file is kept only to resume an interrupted transfer): with the
// disk filling at the third block written, from the start and on resuming.
TEST_F(FtpDownload, ADownloadThatFindsTheDiskFullLeavesNoPartialFile) {
  const int port = TransferLab::Get().Ftp();
  // The expected message is built with the updates folder, ending in a slash.
  const std::string noSpace = TVxValidatorMaster::NoSpaceText(
      "para descargar la actualización en \"" + folder_ + "updates/\"");
  for (const bool resuming : {false, true}) {
    SCOPED_TRACE(resuming ? "resuming" : "from the start");
    if (resuming) vxtest::WriteFile(Local(), Pack().substr(0, 300000));
    TVxFaultPlatform faults;
    // The third block written reports a full disk.
    faults.DiskFullAt(3);
    SetPlatform(&faults);
    TVxVersionNode node = Node(port);
    EXPECT_FALSE(ftp_.GetVersion(&node, false, false));
    SetPlatform(nullptr);
    EXPECT_TRUE(faults.Fired());
    EXPECT_EQ(LastText(), noSpace);
    EXPECT_EQ(comm_.statuses.back(), noSpace);
    EXPECT_FALSE(vxtest::Exists(Local()));
  }
}

// The same with an updates folder on a small file system that the pack does not fit.
TEST_F(FtpDownload, APackLargerThanTheFreeSpaceLeavesTheDiskAsItWas) {
  const int port = TransferLab::Get().Ftp();
  // Mounts a 512k file system on the updates folder; the test is skipped when it cannot be made.
  vxtest::TinyFileSystem small(folder_ + "updates", "512k");
  VX_SKIP_WITHOUT(small);
  const int64_t freeBefore = small.FreeBytes();
  TVxVersionNode node = Node(port);
  EXPECT_FALSE(ftp_.GetVersion(&node, false, false));
  EXPECT_EQ(LastText(), TVxValidatorMaster::NoSpaceText("para descargar la actualización en \"" +
                                                        folder_ + "updates/\""));
  EXPECT_FALSE(vxtest::Exists(Local()));
  // The free space is unchanged afterwards, so nothing the download wrote is left on the small
  // file system.
  EXPECT_EQ(small.FreeBytes(), freeBefore);
}

TEST_F(FtpDownload, CancelBeforeTheTransferLeavesNoFile) {
  const int port = TransferLab::Get().Ftp();
  comm_.cancelWhen = [this] {
    // Cancels right after "Conectado.", before any data is transferred.
    return !comm_.statuses.empty() && comm_.statuses.back() == "Conectado.";
  };
  TVxVersionNode node = Node(port);
  EXPECT_FALSE(ftp_.GetVersion(&node, false, false));
  EXPECT_EQ(LastText(), "TVxFTPMaster.GetVersion");
  EXPECT_FALSE(vxtest::Exists(Local()));
  EXPECT_TRUE(Sent(port).empty());
}

TEST_F(FtpDownload, ADownloadShortOfTheRemoteSizeFails) {
  const int port = TransferLab::Get().Ftp();
  const std::string remote = FtpRoot() + "pub/" + kPack;
  // The file shrinks on the server after its size was read.
  comm_.onStatus = [&](const std::string& s) {
    if (s == "Conectado.") std::filesystem::resize_file(remote, 400000);
  };
  TVxVersionNode node = Node(port);
  EXPECT_FALSE(ftp_.GetVersion(&node, false, false));
  // Puts the whole pack back on the server for later tests, since FtpRoot only checks that the
  // pack exists.
  vxtest::WriteFile(remote, Pack());
  EXPECT_EQ(LastText(), "Error al descargar la actualización.");
  EXPECT_NE(comm_.statuses.back(), "Descargado.");
}

TEST_F(FtpDownload, DownloadsAnEmptyPackInSimpleMode) {
  const int port = TransferLab::Get().Ftp();
  v_->SetVariable("ABName", "Nómina");
  // An empty FtpDir downloads from the server's root, where empty.zip is kept.
  TVxVersionNode node = Node(port, false, "", "empty.zip");
  node.AppCode = "AB";
  ASSERT_TRUE(ftp_.GetVersion(&node, false, true)) << LastText();
  // With AppCode AB, the action names the application with the value of the ABName variable
  // instead of the version.
  EXPECT_EQ(comm_.actions[0], "Descargando actualización de Nómina...");
  // An empty pack reaches 100 % at once.
  EXPECT_EQ(FirstPercentLine(), "Descargando... (100 %)");
  EXPECT_TRUE(vxtest::Exists(Local("empty.zip")));
  EXPECT_EQ(vxtest::ReadFile(Local("empty.zip")), "");
}

TEST_F(FtpDownload, RefusesAPartialFileInUse) {
  const int port = TransferLab::Get().Ftp();
  vxtest::WriteFile(Local(), Pack().substr(0, 1000));
  // The lock holder keeps the partial file locked as a running program would.
  vxtest::ServerProcess holder({vxtest::BinPath("vx-lockholder"), "--program-lock", Local()},
                               folder_ + "lockholder.err");
  ASSERT_EQ(holder.FirstLine(), "ready");
  TVxVersionNode node = Node(port);
  EXPECT_FALSE(ftp_.GetVersion(&node, false, false));
  EXPECT_EQ(LastText(),
            "La actualización que se pretendia terminar de descargar ya esta siendo utilizada "
            "actualmente.");
  EXPECT_TRUE(Sent(port).empty());
}

TEST_F(FtpDownload, ResumesPacksLargerThanTwoGigabytes) {
  const int port = TransferLab::Get().Ftp();
  // 3 GiB plus 5 bytes is 3221225477, beyond what a 32-bit signed offset can hold.
  const int64_t size = 3LL * 1024 * 1024 * 1024 + 5;  // sparse on both sides
  const std::string tail = "TAIL-OF-A-BIG-PACK";
  const std::string remote = FtpRoot() + "big/huge.zip";
  std::filesystem::create_directories(FtpRoot() + "big");
  {
    FILE* f = fopen(remote.c_str(), "wb");
    ASSERT_TRUE(f);
    // fseeko takes a 64-bit offset, so the tail lands near the end of a sparse file.
    fseeko(f, size - static_cast<int64_t>(tail.size()), SEEK_SET);
    fwrite(tail.data(), 1, tail.size(), f);
    fclose(f);
  }
  vxtest::WriteFile(folder_ + "updates/huge.zip", "");
  // The local copy is 4096 bytes short, so only the last 4096 bytes are asked for; (size − 4096) /
  // size is about 99.9999 %, which shows as 99 %.
  std::filesystem::resize_file(std::filesystem::path(folder_ + "updates/huge.zip"),
                               static_cast<uintmax_t>(size - 4096));
  TVxVersionNode node = Node(port, false, "big/", "huge.zip");
  ASSERT_TRUE(ftp_.GetVersion(&node, false, false)) << LastText();
  EXPECT_EQ(FirstPercentLine(), "Descargando... (99 %)");
  EXPECT_EQ(TransferLab::Get().FtpSent(port, "huge.zip"), std::vector<long long>{4096});
  EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(folder_ + "updates/huge.zip")), size);
  FILE* f = fopen((folder_ + "updates/huge.zip").c_str(), "rb");
  ASSERT_TRUE(f);
  std::string got(tail.size(), '\0');
  fseeko(f, size - static_cast<int64_t>(tail.size()), SEEK_SET);
  EXPECT_EQ(fread(got.data(), 1, got.size(), f), got.size());
  fclose(f);
  EXPECT_EQ(got, tail);
  // Removes the 3 GiB file so that later tests do not meet it on the server.
  std::filesystem::remove(remote);
}

TEST_F(FtpDownload, FindsTheNewestVersionAndDownloadsIt) {
  TrustTestAuthority();
  const int ftpPort = TransferLab::Get().Ftp("server");
  // The site's table lists version 05.12 of AB with the FTP login, port and TLS setting, and the
  // pack's path under pub.
  const std::string table =
      R"({"apps": {"AB": {"versions": {"05.12": {"host": "localhost", "user": ")" +
      std::string(TransferLab::kFtpUser) + R"(", "password": ")" + TransferLab::kFtpPassword +
      R"(", "port": ")" + std::to_string(ftpPort) +
      R"(", "tls": "VERDADERO", "path": "pub\\AB0512.zip"}}}}})";
  const int sitePort = TransferLab::Get().Site(table, "server");
  // Points the HTTP master at the lab's site.
  setenv("VX_UPDATE_HOST", ("localhost:" + std::to_string(sitePort)).c_str(), 1);
  v_->SetVariable("appcode", "AB");
  v_->SetVariable("CodGar", "W-1");
  // The installed version is given as 05.10, below the 05.12 in the table.
  v_->SetVariable("ServerVer", "05.10");
  TVxHTTPMaster http;
  http.SetMasters(&comm_, v_.get(), &app_);
  TVxVersionNode node;
  // The HTTP master fills the node from the site's answer and answers 1, and the FTP master then
  // downloads with that node alone.
  ASSERT_EQ(http.GetVersion(&node, true), 1) << LastText();
  ASSERT_TRUE(ftp_.GetVersion(&node, false, false)) << LastText();
  unsetenv("VX_UPDATE_HOST");
  EXPECT_EQ(vxtest::ReadFile(Local()), Pack());
  EXPECT_EQ(comm_.AllText().find(TransferLab::kFtpPassword), std::string::npos);
}

}  // namespace
}  // namespace vx
