// setup-cli updating an installed program from a folder of real packs, as a
// support technician runs it: --source names the folder, --copy/--no-copy
// the copy box; a wrong pack password and a running program end with the
// system's messages and leave the program as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/VxText.h"
#include "integration/files_extract_kit.h"
#include "platform/VxPlatform.h"

using namespace vxtest;
namespace fs = std::filesystem;

namespace {

const char* const kPassword = "E2e-Pack-Pass-000002";

// A program code of this test process, so that parallel tests never share the mutex.
std::string TestAppCode() {
  const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const unsigned pid = static_cast<unsigned>(getpid());
  return std::string{chars[pid % 26], chars[(pid / 26) % 26]};
}

struct CliPacks {
  std::string root = MakeTempDir("clipacks");
  std::string server = root + "server/";
  std::string client = root + "client/";
  std::string packs = MakeTempDir("paquetes");
  std::string code = TestAppCode();
  std::string exe = root + "setup-cli";

  CliPacks() {
    WriteFile(server + "prog", "programa 05.10");
    WriteFile(server + "prog.lock", "");
    WriteFile(server + "version.txt", "05.10\r\n");
    WriteFile(client + "puesto.cfg", "puesto 05.10");
    WriteFile(root + "brevant-settings.ini",
              std::string("[Settings]\nPackPassword=") + kPassword + "\n");
    WriteFile(root + "setup-cli.ini",
              "[Info]\nvdfkey=@EMPTY@\nexefile=<ServerDir>prog\nappcode=" + code +
                  "\nappnom=Nóminas\nverfile=<ServerDir>version.txt\nappemp=Brevant\n"
                  "updatepath=<ServerDir>Update\\UpdatePacks\nsemfile=<ServerDir>prog.lock\n"
                  "updateundopath=<ClientDir>UpdateUndo\n");
    fs::copy_file(BinPath("setup-cli"), exe);
  }
  std::string PackName(const std::string& version) const {
    return code + vx::ReplaceAll(version, ".", "") + ".zip";
  }
  void Pack(const std::string& version, const std::string& required, const std::string& sub = "",
            TPackMaker maker = TPackMaker::PackBuilder, const std::string& password = kPassword) {
    const TPackFiles files = {
        {"Info.ini",
         InfoIni(version, required,
                 {"Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
                  "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>", "ModVer="})},
        {"Server/prog", "programa " + version},
        {"Client/puesto.cfg", "puesto " + version}};
    MakePack(packs + sub + PackName(version), files, password, maker);
  }
  RunResult Run(std::vector<std::string> options) const {
    std::vector<std::string> args = {"05.10", client, "AB-12-34", server, "05.10", "[LOCAL]"};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(exe, args);
  }
};

std::string LastLine(const std::string& out) {
  const auto lines = vx::SplitLines(out);
  return lines.empty() ? "" : lines.back();
}

TEST(CliPacksTest, UpdatesThroughAChainOfPacksInAFolder) {
  struct Case {
    const char* name;
    std::string sub511, sub512;
    bool copy;
    TPackMaker maker;
  };
  const std::vector<Case> cases = {
      {"copy box ticked", "", "", true, TPackMaker::PackBuilder},
      {"copy box clear", "", "", false, TPackMaker::InfoZip},
      {"in subfolders", "enero/", "febrero/marzo/", false, TPackMaker::PackBuilder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliPacks inst;
    inst.Pack("05.11", "05.10", c.sub511, c.maker);
    inst.Pack("05.12", "05.11", c.sub512, c.maker);
    const RunResult r = inst.Run({"--source=" + inst.packs, c.copy ? "--copy" : "--no-copy"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), "Result: 4");
    EXPECT_NE(r.out.find("El programa de actualización ha terminado de actualizar el programa.\n\n"
                         "El programa Nóminas se ha actualizado de la versión 05.10, a la versión "
                         "05.12.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.12\r\n15/01/2025\r\n");
    EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.12");
    EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.12");
    const std::string updates = inst.server + "Update/UpdatePacks/";
    EXPECT_EQ(Exists(updates + inst.PackName("05.11")), c.copy);
    EXPECT_EQ(Exists(updates + inst.PackName("05.12")), c.copy);
    EXPECT_EQ(
        ReadFile(inst.root + "setup-cli_" + vx::Platform().MachineName() + ".log").find(kPassword),
        std::string::npos);
  }
}

TEST(CliPacksTest, AWrongPackPasswordChangesNothing) {
  CliPacks inst;
  inst.Pack("05.11", "05.10", "", TPackMaker::InfoZip, "Otra-Clave-Distinta");
  const RunResult r = inst.Run({"--source=" + inst.packs});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("No se pudo comprobar el archivo de actualización.\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Error al comprobar la actualización.\nPor favor, seleccione como desea "
                       "obtener la actualización.\nLa respuesta dada no ha servido.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.10");
  EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.10\r\n");
}

TEST(CliPacksTest, ARunningProgramIsNotUpdated) {
  CliPacks inst;
  inst.Pack("05.11", "05.10");
  auto running = vx::Platform().HoldProgramLock(inst.server + "prog.lock");
  ASSERT_TRUE(running);
  const RunResult r = inst.Run({"--source=" + inst.packs, "--no-copy"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), "Result: -2");
  EXPECT_NE(r.out.find("Se ha producido un error durante el proceso.\n\nLa actualización requiere "
                       "bloquear el programa para todos los usuarios, si embargo no se pudo "
                       "bloquear porque hay como mínimo un programa en ejecución.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.10");
  EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.10");
}

}  // namespace
