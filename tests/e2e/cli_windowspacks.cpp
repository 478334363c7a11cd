// setup-cli applying packs made on Windows (Info-ZIP and 7-Zip archives whose
// directory carries FAT attributes only): folders and names in upper case over
// an installation spelt in lower case, "*.*" over programs without an
// extension; the programs stay runnable.
#include <gtest/gtest.h>

#include "support/VxCliRun.h"
#include "support/VxSandbox.h"

using namespace vxtest;

namespace {

const char* const kPassword = "E2e-Windows-Pack-0008";

TEST(CliWindowsPacksTest, UpdatesTheInstalledFilesAndKeepsProgramsRunnable) {
  for (TPackMaker maker : {TPackMaker::InfoZip, TPackMaker::SevenZip}) {
    SCOPED_TRACE(MakerName(maker));
    CliInstalled inst("cliwindows", kPassword);
    WriteFileMode(inst.server + "prog", "#!/bin/sh\necho 05.10\n", 0755);
    WriteFileMode(inst.client + "puesto.cfg", "puesto 05.10", 0640);
    const std::string packs = MakeTempDir("paquetes");
    const std::string pack = packs + inst.PackName("05.11");
    MakePack(
        pack,
        {{"Info.ini", InfoIni("05.11", "05.10",
                              {"Copy(ServerOnly)=\"<UpdateTempPath>Server\\*.*\" "
                               "\"<ServerDir>\"",
                               "Copy=\"<UpdateTempPath>Client\\*.*\" \"<ClientDir>\"", "ModVer="})},
         {"SERVER/PROG", "#!/bin/sh\necho 05.11\n"},
         {"CLIENT/PUESTO.CFG", "puesto 05.11"}},
        kPassword, maker);
    MadeOnWindows(pack);

    const RunResult r = RunProgram(inst.exe, inst.Args("[LOCAL]", {"--source=" + packs}));
    EXPECT_TRUE(Ended(r, 0, "Result: 4",
                      "El programa Nóminas se ha actualizado de la versión 05.10, a la versión "
                      "05.11.\n"));
    EXPECT_EQ(ReadFile(inst.server + "prog"), "#!/bin/sh\necho 05.11\n");
    EXPECT_EQ(ModeOf(inst.server + "prog"), 0755u);
    EXPECT_FALSE(Exists(inst.server + "PROG"));
    EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.11");
    EXPECT_EQ(ModeOf(inst.client + "puesto.cfg"), 0640u);
    EXPECT_FALSE(Exists(inst.client + "PUESTO.CFG"));
    EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.11\r\n15/01/2025\r\n");
    // The updated program still starts.
    EXPECT_EQ(RunProgram(inst.server + "prog", {}).out, "05.11\n");
  }
}

}  // namespace
