// setup-cli updating an installed program through the local update site
// (HTTP or HTTPS with the test authority) and the real FTP server (plain or
// implicit TLS): the whole chain downloaded and applied, no newer version, a
// site in trouble, a pack missing on the server and certificates nobody
// trusts. Whatever fails, the program stays as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxCliRun.h"
#include "support/VxInstallation.h"
#include "support/VxTransferLab.h"

using namespace vxtest;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TransferLabEnvironment);

const char* const kPassword = "E2e-Internet-Pass-03";

// How the site and the FTP server are reached and trusted.
struct Transport {
  bool https = false;
  bool ftps = false;
  bool trusted = true;  // VX_CA_FILE names the test authority
};

// An installed program at 05.10 with setup-cli beside it, whose update site
// says the newest version is 05.12 (requiring 05.11), both on the FTP server.
struct CliInternet : CliInstalled {
  std::string ftpFolder = TransferLab::Get().NewFtpFolder("cli");
  Transport transport;
  int ftpPort = 0;
  int sitePort = 0;

  explicit CliInternet(Transport t)
      : CliInstalled("cliinternet", kPassword,
                     std::string("usessl=") + (t.https ? "1" : "0") + "\n"),
        transport(t) {
    ftpPort = TransferLab::Get().Ftp(t.ftps ? "server" : "");
  }
  std::string FtpFile(const std::string& version) const {
    return TransferLab::Get().FtpRoot() + ftpFolder + PackName(version);
  }
  // Builds a pack with the pack builder and puts it on the FTP server.
  void ServePack(const std::string& version, const std::string& required) {
    MakePack(FtpFile(version), UpdatePackFiles(version, required), kPassword,
             TPackMaker::PackBuilder);
  }
  // The site, answering the warranty code as behaviour says ("" normally).
  void StartSite(const std::string& behaviour = "") {
    const std::string dir = vx::ReplaceAll(ftpFolder, "/", "\\");
    std::map<std::string, std::string> behaviours;
    if (!behaviour.empty()) behaviours["AB1234"] = behaviour;  // the warranty code, as sent
    sitePort = TransferLab::Get().Site(
        SiteTable(code,
                  {{"05.11", FtpRecord(ftpPort, transport.ftps, dir + PackName("05.11"))},
                   {"05.12", FtpRecord(ftpPort, transport.ftps, dir + PackName("05.12"))}},
                  behaviours),
        transport.https ? "server" : "");
  }
  RunResult Run(const std::string& connection, const std::vector<std::string>& options) const {
    std::map<std::string, std::string> env = {
        {"VX_UPDATE_HOST",
         (transport.https ? "localhost:" : "127.0.0.1:") + std::to_string(sitePort)}};
    if (transport.trusted) env["VX_CA_FILE"] = TransferLab::Get().CaDir() + "ca.pem";
    return RunProgram(exe, Args(connection, options), env);
  }
};

TEST(CliInternetTest, TheWholeChainIsDownloadedAndApplied) {
  unsetenv("VX_CA_FILE");
  struct Case {
    const char* name;
    Transport transport;
    std::string connection;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"plain HTTP and FTP, [INTERNET]", {false, false, true}, "[INTERNET]", {}},
      {"HTTPS and implicit FTPS, [INTERNET]", {true, true, true}, "[INTERNET]", {}},
      {"asked, answered with --source=internet",
       {true, false, true},
       "[LOCAL]",
       {"--source=internet"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliInternet inst(c.transport);
    inst.ServePack("05.11", "05.10");
    inst.ServePack("05.12", "05.11");
    inst.StartSite();
    const RunResult r = inst.Run(c.connection, c.options);
    EXPECT_TRUE(Ended(r, 0, "Result: 4", kCliUpdated));
    EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.12\r\n15/01/2025\r\n");
    EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.12");
    EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.12");
    // Both packs were downloaded into the updates folder, whole.
    for (const char* version : {"05.11", "05.12"})
      EXPECT_TRUE(ReadFile(inst.server + "Update/UpdatePacks/" + inst.PackName(version)) ==
                  ReadFile(inst.FtpFile(version)))
          << version;
    // The FTP password never reaches the run log.
    const std::string log =
        ReadFile(inst.root + "setup-cli_" + vx::Platform().MachineName() + ".log");
    EXPECT_NE(log.find("Descargado."), std::string::npos);
    EXPECT_EQ(log.find(TransferLab::kFtpPassword), std::string::npos);
  }
}

TEST(CliInternetTest, RunsThatDoNotUpdateLeaveTheProgramAsItWas) {
  unsetenv("VX_CA_FILE");
  struct Case {
    const char* name;
    Transport transport;
    std::string behaviour;  // of the site for this warranty code
    bool serve512;          // 05.12 lies on the FTP server
    std::vector<std::string> options;
    std::string result;
    std::vector<std::string> shown;  // texts the console shows, in this order
  };
  const std::string askPack = "Por favor, seleccione como desea obtener la actualización.\n";
  const std::string askNew = "Por favor, seleccione como desea buscar actualizaciones nuevas.\n";
  // Without a terminal a question the options do not answer ends the run.
  const std::string nobody =
      "Sin terminal nadie puede responder a esta pregunta; indique --source=internet o "
      "--source=<carpeta>.\n";
  const std::string failed = "Se ha producido un error durante el proceso.\n\n";
  const std::vector<Case> cases = {
      {"no newer version",
       {},
       R"({"raw": "[&%$#@|]OK:NO_NEWER_VERSION[|@#$%&]"})",
       true,
       {},
       "Result: 0",
       {"No hay versiones nuevas disponibles.\n\nLa versión actual de su programa es 05.10, y es "
        "la última versión disponible actualmente.\n\nSu programa ya está actualizado, vuelva a "
        "comprobar actualizaciones mas adelante.\n"}},
      {"the site fails, the question comes back and nobody can answer it again",
       {},
       R"({"error": [null, "Servicio en mantenimiento."]})",
       true,
       {"--source=internet"},
       "Result: -2",
       {"Servicio en mantenimiento.\n" + askNew + "Respuesta: [INTERNET]\n",
        "Servicio en mantenimiento.\n" + askNew + "La respuesta dada no ha servido.\n",
        failed + "Servicio en mantenimiento.\nLa versión actual de su programa es 05.10.\n"}},
      {"the pack is missing on the FTP server",
       {},
       "",
       false,
       {},
       "Result: -2",
       {"La actualización a descargar no se encuentra en el servidor.\n", askPack, nobody,
        failed + "La actualización a descargar no se encuentra en el servidor.\n" + nobody +
            "La actualización 05.12 no se ha aplicado.\n"}},
      {"HTTPS site with a certificate nobody trusts",
       {true, false, false},
       "",
       true,
       {},
       "Result: -2",
       {"Se produjo un error en la consulta al servidor.\n" + askNew, nobody,
        failed + "Se produjo un error en la consulta al servidor.\n" + nobody}},
      {"FTPS server with a certificate nobody trusts",
       {false, true, false},
       "",
       true,
       {},
       "Result: -2",
       {"No se pudo conectar al servidor.\n", askPack, nobody,
        failed + "No se pudo conectar al servidor.\n" + nobody}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliInternet inst(c.transport);
    inst.ServePack("05.11", "05.10");
    if (c.serve512) inst.ServePack("05.12", "05.11");
    inst.StartSite(c.behaviour);
    const RunResult r = inst.Run("[INTERNET]", c.options);
    EXPECT_EQ(LastLine(r.out), c.result) << r.out << r.err;
    EXPECT_EQ(r.exitCode, c.result == "Result: 0" ? 0 : 2);
    size_t at = 0;
    for (const std::string& text : c.shown) {
      const size_t found = r.out.find(text, at);
      EXPECT_NE(found, std::string::npos) << "missing after offset " << at << ": " << text << "\n"
                                          << r.out;
      if (found != std::string::npos) at = found + text.size();
    }
    EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.10\r\n");
    EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.10");
    EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.10");
  }
}

}  // namespace
