// The engine finding packs through the local update site and FTP server: a
// chain downloaded and applied without a question, site answers that name no
// download (each asked once, then the user decides, never a query loop), and
// a downloaded pack that fails its check being downloaded again from the start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/VxText.h"
#include "startup/uGlobals.h"
#include "support/VxEngineRun.h"
#include "support/VxInstallation.h"
#include "support/VxPacks.h"
#include "support/VxTransferLab.h"

using namespace vx;
using namespace vxtest;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TransferLabEnvironment);

const char* const kPassword = "Prueba-Clave.Internet_03";

// An installed program NM at 05.10 whose update site is the lab's, with its
// packs on the lab's FTP server in a folder of this run.
struct InternetRun : InstalledRun {
  int ftpPort = TransferLab::Get().Ftp();
  // The run's own folder on the FTP server.
  std::string ftpFolder = TransferLab::Get().NewFtpFolder("run");
  int sitePort = 0;

  InternetRun(const std::string& serverVer = "05.10")
      : InstalledRun(serverVer, "05.10", kPassword) {
    engine.ValidatorMaster()->SetVariable("CodGar", "W-1");
    engine.SetSettings({.PackPassword = kPassword, .UseSSL = false});
    unsetenv("VX_CA_FILE");
  }
  ~InternetRun() { unsetenv("VX_UPDATE_HOST"); }
  // Puts a pack on the FTP server.
  void ServePack(const std::string& version, const std::string& required,
                 const std::string& password = kPassword) {
    MakePack(FtpFile(version), UpdatePackFiles(version, required), password);
  }
  std::string FtpFile(const std::string& version) const {
    return TransferLab::Get().FtpRoot() + ftpFolder + PackName(version);
  }
  static std::string PackName(const std::string& version) {
    return "NM" + ReplaceAll(version, ".", "") + ".zip";
  }
  // Starts the site that knows 05.11 and 05.12 (on the FTP server) and the
  // given behaviours of the warranty code, and points the program at it.
  void StartSite(const std::map<std::string, std::string>& behaviours = {}) {
    const std::string dir = ReplaceAll(ftpFolder, "/", "\\");
    sitePort = TransferLab::Get().Site(
        SiteTable("NM",
                  {{"05.11", FtpRecord(ftpPort, false, dir + PackName("05.11"))},
                   {"05.12", FtpRecord(ftpPort, false, dir + PackName("05.12"))}},
                  behaviours));
    setenv("VX_UPDATE_HOST", ("127.0.0.1:" + std::to_string(sitePort)).c_str(), 1);
  }
};

TEST(EngineInternetTest, AChainIsDownloadedAndAppliedWithoutAQuestion) {
  InternetRun run;
  run.ServePack("05.11", "05.10");
  run.ServePack("05.12", "05.11");
  run.StartSite();
  TransferLab::Get().ClearFtpLogs();
  EXPECT_EQ(run.engine.RunProcess(), rcUpdated) << run.engine.V("LastText");
  EXPECT_EQ(run.Questions(), 0);
  EXPECT_EQ(ReadFile(run.server + "version.txt"), "05.12\r\n15/01/2025\r\n");
  EXPECT_EQ(ReadFile(run.client + "puesto.cfg"), "puesto 05.12");
  // The newest version, then where 05.11 lies; each pack downloaded once.
  EXPECT_EQ(VersionQueries(run.sitePort), 2);
  for (const char* version : {"05.11", "05.12"}) {
    const auto size = static_cast<long long>(ReadFile(run.FtpFile(version)).size());
    EXPECT_EQ(TransferLab::Get().FtpSent(run.ftpPort, run.PackName(version)),
              std::vector<long long>{size})
        << version;
    EXPECT_TRUE(Exists(run.root + "packs/" + run.PackName(version))) << version;
  }
  EXPECT_EQ(run.engine.V("Connection"), "[INTERNET]");
}

TEST(EngineInternetTest, ASiteThatNamesNoDownloadIsAskedOnceThenTheUser) {
  // The server side already stands at 05.12: the run asks the site where the
  // 05.12 pack lies, and the site answers without a download.
  struct Case {
    const char* name;
    std::string behaviour;
    std::string shown;  // the site's answer, shown as the status
  };
  const std::vector<Case> cases = {
      {"no such version", R"({"raw": "[&%$#@|]OK:NO_NEWER_VERSION[|@#$%&]"})",
       "No hay versiones nuevas disponibles."},
      // The server's message keeps the CR of the reply's final line break.
      {"server error", R"({"error": [null, "Servicio en mantenimiento."]})",
       "Servicio en mantenimiento.\r"},
      {"page without a reply", R"({"status": 404, "raw": "<html>Not Found</html>"})",
       "La respuesta del servidor no tiene el formato esperado."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InternetRun run("05.12");
    run.StartSite({{"W-1", c.behaviour}});
    EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
    EXPECT_EQ(VersionQueries(run.sitePort), 1);
    EXPECT_EQ(run.Questions(), 1);
    EXPECT_TRUE(run.form.Has("status:" + c.shown));
    // The question comes after the updates folder was searched once more.
    EXPECT_EQ(run.engine.V("lblMsgPre"),
              "No se ha econtrado la versión 05.12\rPor favor, seleccione como desea obtener la "
              "actualización.");
    EXPECT_EQ(run.engine.V("Connection"), "[ASKUSER]");
    EXPECT_EQ(ReadFile(run.server + "version.txt"), "05.10\r\n");
  }
}

TEST(EngineInternetTest, AnAnswerWithoutDownloadInformationIsNotQueriedAgain) {
  // A site that claims success but leaves the version without FTP data.
  InternetRun run("05.12");
  int queries = 0;
  run.engine.onQueryLocation = [&](TestEngine& e, TVxVersionNode*) {
    ++queries;
    e.SetVariable("LastText", "Información de la versión 05.12 obtenida.");
    return 1;
  };
  run.answers = {"[INTERNET]"};
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
  EXPECT_EQ(queries, 2);  // once on its own, once more because the user chose it
  EXPECT_EQ(run.Questions(), 2);
}

TEST(EngineInternetTest, ADownloadAfterAFolderAnswerWithTheCopyBoxLandsInThatFolder) {
  // The user first names a folder (copy box ticked) that lacks the pack, then
  // chooses the Internet: the download goes into that folder, never into a
  // path that begins with the copy marker.
  InternetRun run("05.12");
  run.ServePack("05.11", "05.10");
  run.ServePack("05.12", "05.11");
  run.StartSite();
  run.engine.SetVariable("Connection", "[ASKUSER]");
  const std::string folder = MakeTempDir("usb");
  run.answers = {std::string(kCopyMarker) + folder, "[INTERNET]"};
  EXPECT_EQ(run.engine.RunProcess(), rcUpdated) << run.engine.V("LastText");
  EXPECT_EQ(run.Questions(), 2);
  for (const char* version : {"05.11", "05.12"})
    EXPECT_TRUE(ReadFile(folder + run.PackName(version)) == ReadFile(run.FtpFile(version)))
        << version;
  EXPECT_FALSE(std::filesystem::exists(kCopyMarker));
  EXPECT_EQ(ReadFile(run.client + "puesto.cfg"), "puesto 05.12");
}

TEST(EngineInternetTest, ADownloadedPackThatFailsItsCheckIsDownloadedAgainFromTheStart) {
  InternetRun run;
  run.ServePack("05.12", "05.11", "Otra-Clave-Distinta");
  run.StartSite();
  TransferLab::Get().ClearFtpLogs();
  run.answers = {"[INTERNET]"};  // the second question is cancelled
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
  EXPECT_EQ(run.Questions(), 2);
  EXPECT_EQ(run.engine.V("lblMsgPre"),
            "Error al comprobar la actualización.\rEl archivo de actualización " +
                run.PackName("05.12") +
                " tiene otra contraseña.\rPor favor, seleccione como desea obtener la "
                "actualización.");
  // Not resumed from the end of the rejected copy: the whole pack again.
  const auto size = static_cast<long long>(ReadFile(run.FtpFile("05.12")).size());
  EXPECT_EQ(TransferLab::Get().FtpSent(run.ftpPort, run.PackName("05.12")),
            (std::vector<long long>{size, size}));
  EXPECT_EQ(ReadFile(run.server + "version.txt"), "05.10\r\n");
}

}  // namespace
