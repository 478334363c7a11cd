// setup-cli updating an installed program from a folder of real packs, as a
// support technician runs it: --source names the folder, --copy/--no-copy
// the copy box; a wrong pack password and a running program end with the
// system's messages and leave the program as it was.
#include <gtest/gtest.h>

#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxCliRun.h"
#include "support/VxInstallation.h"

using namespace vxtest;

namespace {

// The password the installation is set up with; a pack made with any other fails its check, and
// the run log is searched for it so that it never shows there.
const char* const kPassword = "E2e-Pack-Pass-000002";

// An installed program at 05.10 and a folder of packs for it.
struct CliPacks : CliInstalled {
  // Each fixture gets its own temporary folder, so the cases of a loop never see each other's
  // packs.
  std::string packs = MakeTempDir("paquetes");

  CliPacks() : CliInstalled("clipacks", kPassword) {}
  // Writes the pack of version, requiring required, to packs + sub + its pack name; sub is joined
  // straight to the name, so it must be empty or end in "/" (as "enero/").
  void Pack(const std::string& version, const std::string& required, const std::string& sub = "",
            TPackMaker maker = TPackMaker::PackBuilder, const std::string& password = kPassword) {
    MakePack(packs + sub + PackName(version), UpdatePackFiles(version, required), password, maker);
  }
  // Always answers the start-up question with [LOCAL]; the options carry --source and the copy
  // choice.
  RunResult Run(const std::vector<std::string>& options) const {
    return RunProgram(exe, Args("[LOCAL]", options));
  }
};

TEST(CliPacksTest, UpdatesThroughAChainOfPacksInAFolder) {
  struct Case {
    const char* name;
    std::string sub511, sub512;
    bool copy;
    TPackMaker maker;
  };
  // The third case puts 05.11 and 05.12 in different nested subfolders, so the folder given to
  // --source is searched below its top level as well.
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
    EXPECT_TRUE(Ended(r, 0, "Result: 4", kCliUpdated));
    EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.12\r\n15/01/2025\r\n");
    EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.12");
    EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.12");
    const std::string updates = inst.server + "Update/UpdatePacks/";
    // With --copy the applied packs are kept in the updates folder; with --no-copy neither of them
    // is there.
    EXPECT_EQ(Exists(updates + inst.PackName("05.11")), c.copy);
    EXPECT_EQ(Exists(updates + inst.PackName("05.12")), c.copy);
    // The run log, named after the machine, never contains the pack password.
    EXPECT_EQ(
        ReadFile(inst.root + "setup-cli_" + vx::Platform().MachineName() + ".log").find(kPassword),
        std::string::npos);
  }
}

TEST(CliPacksTest, AWrongPackPasswordChangesNothing) {
  CliPacks inst;
  inst.Pack("05.11", "05.10", "", TPackMaker::InfoZip, "Otra-Clave-Distinta");
  const RunResult r = inst.Run({"--source=" + inst.packs});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("No se pudo comprobar el archivo de actualización.\n"), std::string::npos)
      << r.out;
  // The whole sequence must appear in order: the check error naming the pack, the question asked
  // again, and the --source answer refused the second time.
  EXPECT_NE(r.out.find("Error al comprobar la actualización.\nEl archivo de actualización " +
                       inst.PackName("05.11") +
                       " tiene otra contraseña.\nPor favor, seleccione como desea obtener la "
                       "actualización.\nLa respuesta dada no ha servido.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.10");
  EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.10\r\n");
}

TEST(CliPacksTest, ARunningProgramIsNotUpdated) {
  CliPacks inst;
  inst.Pack("05.11", "05.10");
  // Holding the program's lock file acts as a running copy of the program until the handle goes
  // out of scope at the end of the test.
  auto running = vx::Platform().HoldProgramLock(inst.server + "prog.lock");
  ASSERT_TRUE(running);
  const RunResult r = inst.Run({"--source=" + inst.packs, "--no-copy"});
  EXPECT_TRUE(Ended(r, 2, "Result: -2",
                    "Se ha producido un error durante el proceso.\n\nLa actualización requiere "
                    "bloquear el programa para todos los usuarios, si embargo no se pudo "
                    "bloquear porque hay como mínimo un programa en ejecución.\n"));
  EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.10");
  EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.10");
}

}  // namespace
