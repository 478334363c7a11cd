// setup-cli in the simple working mode: several installed programs updated in
// one run, from local packs named by the configuration or from the packs the
// update site lists for an update code (downloaded from the real FTP server);
// a failure in any program's block leaves every program as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxCliRun.h"
#include "support/VxPacks.h"
#include "support/VxTransferLab.h"

using namespace vxtest;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TransferLabEnvironment);

const char* const kPassword = "E2e-Simple-Pass-0005";

// One installed program of the simple mode.
struct Program {
  std::string code, name;
  std::string version;  // installed version ("" not installed)
  bool server = true;   // server installation (server and client folders are one)
  std::string packname;
  std::string extra;  // more lines of its section
};

// An updater in the simple mode beside its configuration, and the programs
// it knows: folders found through the registry store, version files, and the
// updater's Working folder for local packs.
struct SimpleInstalled {
  std::string root = MakeTempDir("simple");
  std::string exe = root + "setup-cli";
  std::string packs = root + "Working/";
  std::vector<Program> programs;
  int sitePort = 0;

  std::string Dir(const Program& p, bool server) const {
    return root + vx::LowerAscii(p.code) + (p.server ? "/" : server ? "/server/" : "/client/");
  }
  void Write(const std::string& info) {
    std::string ini = "[Info]\nworkingmode=Simple\nappemp=Brevant\nusessl=0\n" + info;
    for (const Program& p : programs) {
      const std::string key = "Software\\Brevant\\Prueba" + p.code;
      if (!p.version.empty()) {
        // The store names the programs' files in their Bin folders, as on Windows.
        vx::Platform().RegWriteString(vx::RegRoot::HKLM, key, "Server",
                                      Dir(p, true) + "Bin\\prog.exe");
        vx::Platform().RegWriteString(vx::RegRoot::HKLM, key, "Client",
                                      Dir(p, false) + "Bin\\prog.exe");
        WriteFile(Dir(p, true) + "prog", "programa " + p.code + " " + p.version);
        WriteFile(Dir(p, false) + "version.txt", p.version + "\r\n");
        WriteFile(Dir(p, false) + "puesto.cfg", "puesto " + p.code + " " + p.version);
      }
      ini += "[Code " + p.code + "]\nName=" + p.name + "\nKey=HKLM\\" + key +
             "\nValServer=Server\nValClient=Client\nVersionFile=<" + p.code +
             "ClientDir>version.txt\nMinVersion=01.00\nMaxVersion=99.99\n" +
             (p.packname.empty() ? "" : "Packname=" + p.packname + "\n") + p.extra;
    }
    WriteFile(root + "setup-cli.ini", ini);
    WriteFile(root + "brevant-settings.ini",
              "[Settings]\nPackPassword=" + std::string(kPassword) + "\n");
    std::filesystem::copy_file(BinPath("setup-cli"), exe);
  }
  // The pack of one program: its server and client files at version, with an
  // information file whose script uses the program's own folders (or, without
  // one, the two folders Server and Client only).
  static TPackFiles Files(const std::string& code, const std::string& version, bool withInfo,
                          const std::vector<std::string>& extraScript = {}) {
    TPackFiles files = {{"Server/prog", "programa " + code + " " + version},
                        {"Client/puesto.cfg", "puesto " + code + " " + version}};
    if (withInfo) {
      std::vector<std::string> script = {
          "Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
          "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>"};
      script.insert(script.end(), extraScript.begin(), extraScript.end());
      files["Info.ini"] = InfoIni(version, "", script);
    }
    return files;
  }
  std::string Installed(const std::string& code) const {
    for (const Program& p : programs)
      if (p.code == code)
        return ReadFile(Dir(p, true) + "prog") + "|" + ReadFile(Dir(p, false) + "puesto.cfg");
    return "";
  }
  RunResult Run(const std::vector<std::string>& options) const {
    std::map<std::string, std::string> env;
    if (sitePort) env["VX_UPDATE_HOST"] = "127.0.0.1:" + std::to_string(sitePort);
    return RunProgram(exe, options, env);
  }
};

TEST(CliSimpleTest, LocalPacksUpdateEveryProgramThatHasOne) {
  SimpleInstalled inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", ""},
                   {"CT", "Contabilidad", "02.00", false, "CT0201.zip", ""},
                   {"AG", "Agenda", "01.00", true, "", ""}};
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kPassword);
  // Made without an information file: the two default copy lines.
  MakePack(inst.packs + "CT0201.zip", SimpleInstalled::Files("CT", "02.01", false), kPassword);
  const RunResult r = inst.Run({});
  EXPECT_TRUE(Ended(r, 0, "Result: 1",
                    "La actualizaciones necesarias se han aplicado correctamente.\n"
                    "Detalle de la actualización:\n"
                    "* Nóminas\n"
                    "    Se ha actualizado el programa de la versión 05.10 a la versión 05.12.\n"
                    "\n"
                    "* Contabilidad\n"
                    "    Se ha actualizado el programa de la versión 02.00 a la versión 02.01.\n"));
  EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
  // A workstation of Contabilidad: the server's files are not touched.
  EXPECT_EQ(inst.Installed("CT"), "programa CT 02.00|puesto CT 02.01");
  EXPECT_EQ(inst.Installed("AG"), "programa AG 01.00|puesto AG 01.00");
  // The mode "Simple" writes the version without leading zeros.
  EXPECT_TRUE(vx::StartsWithNoCase(ReadFile(inst.root + "nm/version.txt"), "5.12\r\n"))
      << ReadFile(inst.root + "nm/version.txt");
  EXPECT_TRUE(vx::StartsWithNoCase(ReadFile(inst.root + "ct/client/version.txt"), "2.1\r\n"));
  // Local packs stay where the configuration named them.
  EXPECT_TRUE(Exists(inst.packs + "NM0512.zip"));
}

TEST(CliSimpleTest, EachProgramIsJudgedByItsVersionsAndItsInstallation) {
  struct Case {
    const char* name;
    std::vector<Program> programs;
    std::vector<std::string> options;
    int exitCode;
    std::string result;
    std::vector<std::string> shown;
    std::map<std::string, std::string> installed;  // code -> "server file|client file"
  };
  const std::string current = "Todos los programas instalados parecen estar ya actualizados.";
  const std::vector<Case> cases = {
      {"at the pack's version: reinstalled after the question",
       {{"NM", "Nóminas", "05.12", true, "NM0512.zip", ""}},
       {"--yes"},
       0,
       "Result: 1",
       {current, "* Nóminas\n    Se ha actualizado el programa a la versión 05.12.\n"},
       {{"NM", "programa NM 05.12|puesto NM 05.12"}}},
      {"every program current and nobody to ask: nothing to do",
       {{"NM", "Nóminas", "05.12", true, "NM0512.zip", ""}},
       {},
       0,
       "Result: 0",
       {current},
       {{"NM", "programa NM 05.12|puesto NM 05.12 (antes)"}}},
      {"newer than the pack: not applied",
       {{"NM", "Nóminas", "05.20", true, "NM0512.zip", ""},
        {"CT", "Contabilidad", "02.00", true, "CT0201.zip", ""}},
       {},
       0,
       "Result: 1",
       {"* Nóminas\n    La actualización a la versión 05.12 no se aplica porque ya dispone de una "
        "versión superior 05.20.\n"},
       {{"NM", "programa NM 05.20|puesto NM 05.20"}, {"CT", "programa CT 02.01|puesto CT 02.01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimpleInstalled inst;
    inst.programs = c.programs;
    inst.Write("usepacks=True\n");
    // The programs at their pack's version hold files the pack replaces.
    for (const Program& p : c.programs)
      if (p.version == "05.12")
        WriteFile(inst.Dir(p, false) + "puesto.cfg", "puesto NM 05.12 (antes)");
    MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kPassword);
    MakePack(inst.packs + "CT0201.zip", SimpleInstalled::Files("CT", "02.01", true), kPassword);
    const RunResult r = inst.Run(c.options);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), c.result) << r.out;
    for (const std::string& text : c.shown)
      EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    for (const auto& [code, files] : c.installed) EXPECT_EQ(inst.Installed(code), files) << code;
  }
}

TEST(CliSimpleTest, AProgramNotInstalledIsInstalledBesideItsRelatedOne) {
  struct Case {
    const char* name;
    std::string installNotFound;
    bool installed;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"beside Nóminas", "InstallNotFound=<CODE_NM>agenda\n", true,
       "El nuevo programa se ha instalado correctamente.\nSe han creado iconos en el Escritorio y "
       "en el Menú de Inicio."},
      {"no way to install it", "", false,
       "El programa no esta instalado, por lo que no se actualiza."},
      {"a wrong entry", "InstallNotFound=agenda\n", false,
       "Hay datos incorrectos en el archivo de configuración"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimpleInstalled inst;
    inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", ""},
                     {"AG", "Agenda", "", true, "AG0100.zip", c.installNotFound}};
    inst.Write("usepacks=True\n");
    MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kPassword);
    MakePack(inst.packs + "AG0100.zip", SimpleInstalled::Files("AG", "01.00", true), kPassword);
    const RunResult r = inst.Run({});
    EXPECT_TRUE(Ended(r, 0, "Result: 1", "* Agenda\n    " + c.text + "\n"));
    // Nóminas is a server installation: the new program gets both sides.
    EXPECT_EQ(ReadFile(inst.root + "agenda/prog"), c.installed ? "programa AG 01.00" : "");
    EXPECT_EQ(ReadFile(inst.root + "agenda/puesto.cfg"), c.installed ? "puesto AG 01.00" : "");
    EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
  }
}

TEST(CliSimpleTest, AFailureInAnyProgramLeavesEveryProgramAsItWas) {
  SimpleInstalled inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", ""},
                   {"CT", "Contabilidad", "02.00", true, "CT0201.zip", ""}};
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kPassword);
  MakePack(inst.packs + "CT0201.zip",
           SimpleInstalled::Files("CT", "02.01", true, {"Orden=desconocida"}), kPassword);
  const TTree before = Snapshot(inst.root, {"Working", "setup-cli", "UpdateUndo"});
  const RunResult r = inst.Run({});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("La actualización no se ha podido aplicar correctamente.\nError: "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(LastLine(r.out), "Result: -2");
  const TTree after = Snapshot(inst.root, {"Working", "setup-cli", "UpdateUndo"});
  std::string diff = Differences(before, after);
  // Only the run log is new.
  EXPECT_EQ(diff.find("nm/"), std::string::npos) << diff;
  EXPECT_EQ(diff.find("ct/"), std::string::npos) << diff;
}

TEST(CliSimpleTest, AConfiguredPackThatIsMissingStopsTheRun) {
  SimpleInstalled inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0599.zip", ""},
                   {"CT", "Contabilidad", "02.00", true, "CT0201.zip", ""}};
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "CT0201.zip", SimpleInstalled::Files("CT", "02.01", true), kPassword);
  const RunResult r = inst.Run({});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("No se encuentra el paquete requerido de Nóminas."), std::string::npos)
      << r.out;
  EXPECT_EQ(inst.Installed("CT"), "programa CT 02.00|puesto CT 02.00");
}

// The site lists a pack per program for the update code; the packs come from
// the FTP server.
struct SimpleOnline : SimpleInstalled {
  std::string ftpFolder = TransferLab::Get().NewFtpFolder("simple");
  int ftpPort = TransferLab::Get().Ftp("");

  void Serve(const std::string& code, const std::string& version, const TPackFiles& files) {
    MakePack(
        TransferLab::Get().FtpRoot() + ftpFolder + code + vx::ReplaceAll(version, ".", "") + ".zip",
        files, kPassword);
  }
  std::string Pack(const std::string& app, const std::string& file) const {
    std::string record = FtpRecord(ftpPort, false, vx::ReplaceAll(ftpFolder, "/", "\\") + file);
    return "{\"app\": " + JsonText(app) + ", " + record.substr(1);
  }
  void StartSite(const std::string& code, const std::vector<std::string>& packs,
                 const std::string& behaviours = "") {
    std::string list;
    for (const std::string& p : packs) list += (list.empty() ? "" : ", ") + p;
    sitePort = TransferLab::Get().Site("{\"apps\": {}, \"codes\": {" + JsonText(code) + ": [" +
                                       list + "]}, \"behaviours\": {" + behaviours + "}}");
  }
};

TEST(CliSimpleTest, AnUpdateCodeBringsThePacksOfTheSite) {
  SimpleOnline inst;
  inst.programs = {{"NM", "Nóminas", "05.12", true, "", ""},
                   {"CT", "Contabilidad", "02.00", true, "", ""},
                   {"XY", "Sin instalar", "", true, "", ""}};
  inst.Write("");
  inst.Serve("NM", "05.12", SimpleInstalled::Files("NM", "05.12", true));
  inst.Serve("CT", "02.01", SimpleInstalled::Files("CT", "02.01", true));
  inst.Serve("XY", "01.00", SimpleInstalled::Files("XY", "01.00", true));
  inst.StartSite("AB12CD", {inst.Pack("NM", "NM0512.zip"), inst.Pack("CT", "CT0201.zip"),
                            inst.Pack("XY", "XY0100.zip")});
  // As in the window's entry, letters become capitals; blanks and the switch
  // go, and "/r-" keeps Nóminas at the version it has.
  const RunResult r = inst.Run({"--code=ab12 cd/r-"});
  EXPECT_TRUE(Ended(r, 0, "Result: 1", "Detalle de la actualización:\n"));
  for (const char* expected :
       {"* Nóminas\n    No se ha actualizado el programa porque la versión 05.12 ya esta "
        "instalada.\n",
        "* Contabilidad\n    Se ha actualizado el programa de la versión 02.00 a la versión "
        "02.01.\n",
        "* Sin instalar\n    El programa no esta instalado, por lo que no se actualiza.\n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
  EXPECT_EQ(inst.Installed("CT"), "programa CT 02.01|puesto CT 02.01");
  EXPECT_NE(TransferLab::Get().SiteRequests(inst.sitePort).find("COD=AB12CD&"), std::string::npos)
      << TransferLab::Get().SiteRequests(inst.sitePort);
  // The downloads go once the run is over.
  EXPECT_FALSE(Exists(inst.packs + "CT0201.zip"));
}

TEST(CliSimpleTest, ACodeTheSiteRefusesEndsWithItsReason) {
  struct Case {
    const char* name;
    std::string behaviour;
  };
  for (const Case& c :
       {Case{"reason 2: the code may be typed again", R"({"error": [2, "Código caducado."]})"},
        Case{"reason 5: final", R"({"error": [5, "Código caducado."]})"}}) {
    SCOPED_TRACE(c.name);
    SimpleOnline inst;
    inst.programs = {{"NM", "Nóminas", "05.10", true, "", ""}};
    inst.Write("");
    inst.StartSite("X", {}, "\"MALO\": " + c.behaviour);
    const RunResult r = inst.Run({"--code=MALO"});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("Código caducado."), std::string::npos) << r.out;
    EXPECT_EQ(inst.Installed("NM"), "programa NM 05.10|puesto NM 05.10");
    // Asked once: never a loop.
    const std::string asked = TransferLab::Get().SiteRequests(inst.sitePort);
    EXPECT_EQ(asked.find("COD=MALO"), asked.rfind("COD=MALO")) << asked;
  }
}

}  // namespace
