// Update-site queries against the local update site (tools/update_site.py)
// over HTTP and HTTPS: every reply kind, the server's errors, broken replies
// and connections, the host setting, certificates and cancellation.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "common/VxError.h"
#include "support/VxFakeApp.h"
#include "support/VxRecordingComm.h"
#include "support/VxSandbox.h"
#include "support/VxTransferLab.h"
#include "transfer/uVxHTTPMaster.h"
#include "transfer/uVxUpdateReply.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

using vxtest::TransferLab;

// Registering the lab's environment makes gtest stop every server started by these tests when the
// program ends; the pointer is kept only so the call runs during static initialisation.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new vxtest::TransferLabEnvironment);

// Versions 05.11 and 05.12 of program AB; pack lists; and the behaviours that
// the warranty or update code (COD) selects.
const char* const kTable = R"json({
 "apps": {"AB": {"versions": {
   "05.11": {"host": "ftp.example.com", "user": "u511", "password": "p511", "port": "21",
             "tls": "S", "path": "pub\\AB0511.zip"},
   "05.12": {"host": "ftp.example.com", "user": "u512", "password": "p512", "port": "2121",
             "tls": "N", "path": "pub\\packs\\AB0512.zip"}}}},
 "codes": {
   "K1": [{"app": "ab", "host": "h1", "user": "u", "password": "p", "port": "21", "tls": "1",
           "path": "AB0001.zip"},
          {"app": "cd", "host": "h2", "user": "u", "password": "p", "port": "990", "tls": "0",
           "path": "x\\CD0001.zip"}],
   "EMPTY": [],
   "BIGLIST": [{"app": "ab", "host": "h", "user": "u", "password": "p", "port": "21",
                "tls": "1", "path": "a.zip"}]},
 "behaviours": {
   "A&B=C+D#E?F_G ñ": {"raw": "[&%$#@|]OK:05.12[|@#]h[|@#]exacto[|@#]p[|@#]21[|@#]S[|@#]e.zip[|@#$%&]"},
   "HTML": {"html": true},
   "S500": {"html": true, "status": 500},
   "E5": {"error": [5, "Clave caducada."]},
   "E2": {"error": [2, "Reintente más tarde."]},
   "ENOCODE": {"error": [null, "Servicio en mantenimiento."]},
   "MALFORMED": {"raw": "[&%$#@|]XX:algo[|@#$%&]"},
   "NOMARKERS404": {"status": 404, "raw": "<html><body>Not Found</body></html>"},
   "OTHERVERSION": {"raw": "[&%$#@|]OK:05.13[|@#]h[|@#]u[|@#]p[|@#]21[|@#]S[|@#]x.zip[|@#$%&]"},
   "BADRECORD": {"raw": "[&%$#@|]OK:05.12[|@#]h[|@#]u[|@#]p[|@#]-1[|@#]S[|@#]x.zip[|@#$%&]"},
   "DROP": {"drop": true},
   "MID": {"drop_mid": true, "html": true},
   "SLOW": {"delay": 3},
   "BIGLIST": {"repeat": 10000}
 }})json";

// Each test gets a fresh validator master holding the query variables, an HTTP master that reports
// into comm_ and pumps app_, and a catalogue that reads the same variables.
class UpdateSite : public ::testing::Test {
 protected:
  void SetUp() override {
    // Environment variables outlive a test, so they are cleared before and after it; a host left
    // set would defeat the no-host check in FailsClearlyWithoutAHostOrAVariable.
    unsetenv("VX_CA_FILE");
    unsetenv("VX_UPDATE_HOST");
    folder_ = vxtest::MakeTempDir("prog");
    app_.exe = folder_ + "setup";  // the settings file is looked for beside it
    v_ = std::make_unique<TVxValidatorMaster>(&app_);
    // These variables feed the query: appcode becomes APP=, CodGar becomes COD=, ServerVer becomes
    // VER=, SetupAppVersion becomes VER= of the pack-list query, and updatepath becomes each
    // node's PackFolder.
    v_->SetVariable("appcode", "AB");
    v_->SetVariable("CodGar", "W-1");
    v_->SetVariable("ServerVer", "05.10");
    v_->SetVariable("SetupAppVersion", "1.0.0.0");
    v_->SetVariable("updatepath", folder_ + "updates/");
    http_.SetMasters(&comm_, v_.get(), &app_);
    catalogue_.SetMyValidatorMaster(v_.get());
  }
  void TearDown() override {
    unsetenv("VX_CA_FILE");
    unsetenv("VX_UPDATE_HOST");
  }
  // Points the update host at the local site; TLS sites go by name
  // ("localhost" is what their certificates name).
  int UseSite(const std::string& cert = "", const std::string& host = "") {
    // The lab reuses one server per table and certificate, so its request log holds every test's
    // requests; checks therefore search the whole log.
    const int port = TransferLab::Get().Site(kTable, cert);
    const std::string name = !host.empty() ? host : cert.empty() ? "127.0.0.1" : "localhost";
    setenv("VX_UPDATE_HOST", (name + ":" + std::to_string(port)).c_str(), 1);
    return port;
  }
  void TrustTestAuthority() {
    setenv("VX_CA_FILE", (TransferLab::Get().CaDir() + "ca.pem").c_str(), 1);
  }
  std::string LastText() const { return v_->GetVariable("LastText"); }
  // A blank node asks for the newest version; tls selects HTTPS.
  int AskNewest(bool tls = false) {
    TVxVersionNode node;
    return http_.GetVersion(&node, tls);
  }

  std::string folder_;
  vxtest::FakeApp app_;
  std::unique_ptr<TVxValidatorMaster> v_;
  vxtest::RecordingComm comm_;
  TVxHTTPMaster http_;
  TVxVersionMaster catalogue_;
};

TEST_F(UpdateSite, FindsTheNewestVersion) {
  const int port = UseSite();
  TVxVersionNode node;
  ASSERT_EQ(http_.GetVersion(&node, false), 1) << LastText();
  EXPECT_EQ(node.Version, "05.12");
  EXPECT_EQ(node.FtpHost, "ftp.example.com");
  EXPECT_EQ(node.FtpUser, "u512");
  EXPECT_EQ(node.FtpPassword, "p512");
  // The table's strings are converted: port "2121" becomes 2121 and tls "N" becomes false.
  EXPECT_EQ(node.FtpPort, 2121);
  EXPECT_FALSE(node.FtpTls);
  // The backslash path "pub\\packs\\AB0512.zip" is split into the folder "pub/packs/" and the file
  // name "AB0512.zip".
  EXPECT_EQ(node.FtpDir, "pub/packs/");
  EXPECT_EQ(node.PackFileName, "AB0512.zip");
  EXPECT_EQ(node.PackFolder, folder_ + "updates/");
  EXPECT_EQ(LastText(), "Información de la versión 05.12 obtenida.");
  ASSERT_EQ(comm_.actions.size(), 1u);
  EXPECT_EQ(comm_.actions[0], "Buscando versiones nuevas en Internet...");
  EXPECT_EQ(comm_.actionKinds[0], 1);
  EXPECT_EQ(comm_.statuses.front(), "Consultando...");
  EXPECT_EQ(comm_.statuses.back(), LastText());
  EXPECT_EQ(comm_.progress.front(), 0);
  EXPECT_EQ(comm_.progress.back(), 100);
  // A nonzero count shows that the master pumps messages while it waits for the reply.
  EXPECT_GT(app_.pumps, 0);
  // UPD=XX.XX is sent when no particular version is asked.
  EXPECT_NE(TransferLab::Get().SiteRequests(port).find(
                "GET /soporte/lnk_upd.asp?APP=AB&COD=W-1&VER=05.10&UPD=XX.XX "),
            std::string::npos);
}

TEST_F(UpdateSite, SendsTheWarrantyCodeUnchanged) {
  const int port = UseSite();
  // The site has a behaviour keyed by exactly this code, which replies with user "exacto", so that
  // user proves the code arrived intact.
  v_->SetVariable("CodGar", "A&B=C+D#E?F_G ñ");
  TVxVersionNode node;
  ASSERT_EQ(http_.GetVersion(&node, false), 1) << LastText();
  EXPECT_EQ(node.FtpUser, "exacto");  // the site read back the exact code
  // Every reserved character is percent-encoded, "_" included, and ñ goes out as the single byte
  // %F1 rather than as its two UTF-8 bytes.
  EXPECT_NE(TransferLab::Get().SiteRequests(port).find("&COD=A%26B%3DC%2BD%23E%3FF%5FG%20%F1&"),
            std::string::npos);
}

TEST_F(UpdateSite, AsksForTheCatalogueVersion) {
  const int port = UseSite();
  TVxVersionNode node;
  // A preset version asks for that version (UPD=05.11), and a preset PackFolder is kept rather
  // than replaced by updatepath.
  node.Version = "05.11";
  node.PackFolder = folder_ + "mine/";
  ASSERT_EQ(http_.GetVersion(&node, false), 1) << LastText();
  EXPECT_EQ(comm_.actions[0], "Obteniendo información sobre la versión 05.11...");
  EXPECT_EQ(node.Version, "05.11");
  EXPECT_EQ(node.FtpUser, "u511");
  EXPECT_EQ(node.FtpDir, "pub/");
  EXPECT_EQ(node.PackFolder, folder_ + "mine/");
  EXPECT_NE(TransferLab::Get().SiteRequests(port).find("&UPD=05.11 "), std::string::npos);
}

TEST_F(UpdateSite, RefusesTheReplyForAnotherVersion) {
  UseSite();
  // This behaviour answers 05.13 whatever is asked; the master rejects the mismatch and leaves the
  // node without FTP data.
  v_->SetVariable("CodGar", "OTHERVERSION");
  TVxVersionNode node;
  node.Version = "05.11";
  EXPECT_EQ(http_.GetVersion(&node, false), -3);
  EXPECT_EQ(LastText(), kMsgReplyFormat);
  EXPECT_EQ(node.Version, "05.11");
  EXPECT_FALSE(node.HasFtpInfo());
}

TEST_F(UpdateSite, SaysWhenNoNewerVersionExists) {
  UseSite();
  // The newest version in the table equals the installed one, so the answer is -1 rather than an
  // error.
  v_->SetVariable("ServerVer", "05.12");
  EXPECT_EQ(AskNewest(), -1);
  EXPECT_EQ(LastText(), "No hay versiones nuevas disponibles.");
}

// result is the method's return code; asked is copied into the node before the call.
struct VersionCase {
  const char* code;   // warranty code: selects the site's behaviour
  const char* asked;  // version asked ("" = the newest)
  int result;
  std::string text;  // LastText
};

TEST_F(UpdateSite, ReportsEveryKindOfVersionReply) {
  UseSite();
  // A code that names no behaviour, such as W-1, is answered from the table, so asking for 07.00
  // yields the site's "no such version" error.
  const VersionCase cases[] = {
      {"HTML", "", 1, "Información de la versión 05.12 obtenida."},
      {"S500", "", 1, "Información de la versión 05.12 obtenida."},  // status not examined
      // A server's message keeps the CR of the reply's final line break.
      {"E5", "", -3, "Clave caducada.\r"},
      {"E2", "", -3, "Reintente más tarde.\r"},
      {"ENOCODE", "", -3, "Servicio en mantenimiento.\r"},
      {"W-1", "07.00", -3, "No existe la versión 07.00.\r"},
      {"MALFORMED", "", -3, kMsgReplyFormat},
      {"NOMARKERS404", "", -3, kMsgReplyFormat},
      {"BADRECORD", "", -3, kMsgBadFtpInfo},
      {"DROP", "", -3, kMsgQueryFailed},
      {"MID", "", -3, kMsgQueryFailed},
  };
  // A fresh node per case keeps one case's FTP data from leaking into the next, while the shared
  // comm_ shows that the last status always matches LastText.
  for (const VersionCase& c : cases) {
    v_->SetVariable("CodGar", c.code);
    TVxVersionNode node;
    node.Version = c.asked;
    EXPECT_EQ(http_.GetVersion(&node, false), c.result) << c.code;
    EXPECT_EQ(LastText(), c.text) << c.code;
    EXPECT_EQ(comm_.statuses.back(), c.text) << c.code;
  }
}

TEST_F(UpdateSite, FailsClearlyWithoutAHostOrAVariable) {
  // Neither the environment nor a settings file names a host here, so the query fails before any
  // connection and names the missing UpdateHost setting.
  EXPECT_EQ(AskNewest(), -3);
  EXPECT_NE(LastText().find("UpdateHost"), std::string::npos) << LastText();
  EXPECT_EQ(comm_.statuses.back(), LastText());

  // The settings file beside the program names the host.
  const int port = TransferLab::Get().Site(kTable);
  // The settings file is found beside app_.exe, which SetUp placed in folder_, so this host is
  // used without the environment variable.
  vxtest::WriteFile(folder_ + "brevant-settings.ini",
                    "[Settings]\nUpdateHost=127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_EQ(AskNewest(), 1) << LastText();

  // With the host now known, removing the warranty code makes the failure name CodGar instead.
  v_->DeleteVariable("CodGar");
  EXPECT_EQ(AskNewest(), -3);
  EXPECT_NE(LastText().find("CodGar"), std::string::npos) << LastText();
}

TEST_F(UpdateSite, ReportsARefusedConnection) {
  // ClosedPort returns a loopback port just released, so the connection is refused at once.
  setenv("VX_UPDATE_HOST", ("127.0.0.1:" + std::to_string(vxtest::ClosedPort())).c_str(), 1);
  EXPECT_EQ(AskNewest(), -3);
  EXPECT_EQ(LastText(), kMsgQueryFailed);
}

TEST_F(UpdateSite, ReadsThePackListOfAnUpdateCode) {
  const int port = UseSite();
  // K1 lists two packs; they are numbered 00.01 and 00.02 in list order, their app codes are
  // uppercased, each one after the first requires the one before it, and tls "1" becomes true.
  ASSERT_EQ(http_.ValidateAndGetFileList("K1", &catalogue_, true, false), 1) << LastText();
  EXPECT_EQ(LastText(), "Información de descarga obtenida correctamente.");
  EXPECT_EQ(comm_.actions[0], "Validando la clave de actualización...");
  ASSERT_EQ(catalogue_.Count(), 2);
  TVxVersionNode* first = catalogue_.GetVersionNode("00.01");
  TVxVersionNode* second = catalogue_.GetVersionNode("00.02");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->AppCode, "AB");
  EXPECT_EQ(first->RequiresVersion, "");
  EXPECT_EQ(first->FtpHost, "h1");
  EXPECT_TRUE(first->FtpTls);
  EXPECT_EQ(first->PackFolder, folder_ + "updates/");
  EXPECT_EQ(second->AppCode, "CD");
  EXPECT_EQ(second->RequiresVersion, "00.01");
  EXPECT_EQ(second->FtpDir, "x/");
  EXPECT_EQ(second->PackFileName, "CD0001.zip");
  EXPECT_NE(TransferLab::Get().SiteRequests(port).find(
                "GET /soporte/lnk_upd_simple.asp?COD=K1&VER=1.0.0.0&TES=Vx%5FTEST%5FVx "),
            std::string::npos);
}

TEST_F(UpdateSite, ReportsEveryKindOfPackListReply) {
  UseSite();
  // The pack-list query grades the same replies differently from the version query: an expired key
  // (E5) or an unknown key gives -1, while E2 gives -3.
  const VersionCase cases[] = {
      {"E5", "", -1, "Clave caducada.\r"},
      {"E2", "", -3, "Reintente más tarde.\r"},
      {"ENOCODE", "", -3, "Servicio en mantenimiento.\r"},
      {"NOPE", "", -1, "La clave de actualización no es válida.\r"},
      {"EMPTY", "", -1, "La respuesta del servidor no contiene información de descarga."},
      {"MALFORMED", "", -3, kMsgReplyFormat},
      {"DROP", "", -3, kMsgQueryFailed},
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(http_.ValidateAndGetFileList(c.code, &catalogue_, false, false), c.result) << c.code;
    EXPECT_EQ(LastText(), c.text) << c.code;
  }
  // No case adds a node, errors and empty lists included.
  EXPECT_EQ(catalogue_.Count(), 0);
}

TEST_F(UpdateSite, RefusesPackListsOverTheLimit) {
  UseSite();
  // The site repeats the single record 10000 times; the master stops at its limit and returns -1.
  EXPECT_EQ(http_.ValidateAndGetFileList("BIGLIST", &catalogue_, false, false), -1);
  EXPECT_EQ(LastText(), "Se ha superado el limite de nodos de Version.");
  EXPECT_EQ(catalogue_.Count(), 9999);  // what was read stays
}

TEST_F(UpdateSite, TrustsTheConfiguredAuthorityOnly) {
  UseSite("server");
  // Without VX_CA_FILE the certificate of the test authority is not trusted, and the failure shows
  // only the generic query text.
  EXPECT_EQ(AskNewest(true), -3);  // unknown authority
  EXPECT_EQ(LastText(), kMsgQueryFailed);
  TrustTestAuthority();
  EXPECT_EQ(AskNewest(true), 1) << LastText();
  EXPECT_EQ(AskNewest(false), -3);  // the TLS site does not speak plain HTTP
  // A CA file that does not exist fails the query with its path in the text.
  setenv("VX_CA_FILE", (folder_ + "missing.pem").c_str(), 1);
  EXPECT_EQ(AskNewest(true), -3);
  EXPECT_NE(LastText().find("missing.pem"), std::string::npos) << LastText();
}

TEST_F(UpdateSite, RefusesCertificatesOfOtherAuthoritiesOrNames) {
  TrustTestAuthority();
  // Trusting the test authority does not admit a certificate signed by another authority.
  UseSite("rogue");
  EXPECT_EQ(AskNewest(true), -3);
  EXPECT_EQ(LastText(), kMsgQueryFailed);
  UseSite("server", "127.0.0.1");  // the certificate names "localhost"
  EXPECT_EQ(AskNewest(true), -3);
  EXPECT_EQ(LastText(), kMsgQueryFailed);
}

TEST_F(UpdateSite, CancelAbortsTheRequest) {
  UseSite();
  // SLOW delays the reply by 3 seconds; cancelWhen answers true after a second progress value, so
  // the cancel lands while the master waits.
  v_->SetVariable("CodGar", "SLOW");
  comm_.cancelWhen = [this] { return comm_.progress.size() > 1; };
  EXPECT_EQ(AskNewest(), -2);
  EXPECT_EQ(LastText(), kMsgQueryFailed);
}

TEST_F(UpdateSite, CancelAfterTheReplyStillCancels) {
  UseSite();
  // Cancelling only once progress reaches 100 still returns -2, and because cancelled stays set,
  // the following pack-list query is cancelled as well.
  comm_.cancelWhen = [this] { return !comm_.progress.empty() && comm_.progress.back() == 100; };
  EXPECT_EQ(AskNewest(), -2);
  EXPECT_EQ(http_.ValidateAndGetFileList("K1", &catalogue_, false, false), -2);
}

TEST_F(UpdateSite, NeedsTheVariableTable) {
  // A master never given SetMasters has no variable table, and the query throws instead of
  // running.
  TVxHTTPMaster bare;
  TVxVersionNode node;
  EXPECT_THROW(bare.GetVersion(&node, false), EVxError);
}

}  // namespace
}  // namespace vx
