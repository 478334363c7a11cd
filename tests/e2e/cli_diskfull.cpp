// setup-cli on a disk that fills up (a small tmpfs mounted where the updater
// writes): a pack that does not fit into the updates folder is used where it
// lies and leaves nothing behind there; a program folder that the pack does
// not fit ends the run with the reason and the program as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/VxCliRun.h"
#include "support/VxInstallation.h"
#include "support/VxTinyFs.h"

using namespace vxtest;

namespace {

const char* const kPassword = "E2e-Pack-Pass-000017";
const std::string kNoSpace = "No hay espacio suficiente en el disco para copiar \"";

struct CliDiskFull : CliInstalled {
  std::string packs = MakeTempDir("paquetes");
  std::string big = Incompressible(1536 << 10);

  CliDiskFull() : CliInstalled("clidiskfull", kPassword) {}
  // The pack 05.11 with a file larger than the small file system.
  void Pack() {
    TPackFiles files = UpdatePackFiles("05.11", "05.10");
    files["Client/datos.bin"] = big;
    MakePack(packs + PackName("05.11"), files, kPassword, TPackMaker::PackBuilder);
  }
  RunResult Run() const { return RunProgram(exe, Args("[LOCAL]", {"--source=" + packs})); }
};

TEST(CliDiskFullTest, APackThatDoesNotFitIntoTheUpdatesFolderIsUsedWhereItLies) {
  CliDiskFull inst;
  const std::string updates = inst.server + "Update/UpdatePacks/";
  TinyFileSystem small(updates, "1m");
  VX_SKIP_WITHOUT(small);
  inst.Pack();
  const RunResult r = inst.Run();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), "Result: 4");
  EXPECT_NE(r.out.find(kNoSpace + updates + inst.PackName("05.11") + "\""), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("en uso o protegido"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_empty(updates));  // no truncated pack keeps the disk full
  EXPECT_TRUE(ReadFile(inst.client + "datos.bin") == inst.big);
  EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.11\r\n15/01/2025\r\n");
}

TEST(CliDiskFullTest, AProgramFolderThatTheUpdateDoesNotFitIsPutBack) {
  CliDiskFull inst;
  TinyFileSystem small(inst.client, "1m");
  VX_SKIP_WITHOUT(small);
  WriteFile(inst.client + "puesto.cfg", "puesto 05.10");  // the mount hides what was there
  inst.Pack();
  const RunResult r = inst.Run();
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), "Result: -2");
  EXPECT_NE(r.out.find("La actualización 05.11 no se ha podido aplicar correctamente."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(kNoSpace + inst.client + "datos.bin\""), std::string::npos) << r.out;
  // Undone: both sides as before, nothing left of the new file.
  EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.10");
  EXPECT_FALSE(Exists(inst.client + "datos.bin"));
  EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.10");
  EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.10\r\n");
}

}  // namespace
