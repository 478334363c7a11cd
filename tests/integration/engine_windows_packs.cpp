// Packs made the way the Windows support team makes them, applied by the
// engine: upper-case folders and names (CLIENT/PUESTO.CFG) over an
// installation spelt in lower case, the mask "*.*" over a program without an
// extension, entries without Unix permission bits, one folder stored in two
// spellings and a script file run from the pack. Made with Info-ZIP (zip -P, and the pack builder)
// and 7-Zip (7z a -tzip -p), each also rewritten as a Windows archiver writes its directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/VxEngineRun.h"
#include "support/VxFilesBench.h"
#include "support/VxPacks.h"

using namespace vx;
using namespace vxtest;
namespace fs = std::filesystem;

namespace {

const char* const kPassword = "Clave-Windows.Pack_08";

// The pack that moves 05.10 to 05.11, as written on Windows.
TPackFiles WindowsPack() {
  return {{"Info.ini", InfoIni("05.11", "05.10",
                               {"Copy(ServerOnly)=\"<UpdateTempPath>server\\*.*\" \"<ServerDir>\"",
                                "Copy=\"<UpdateTempPath>Client\\*.*\" \"<ClientDir>\"",
                                "Execute=\"<UpdateTempPath>Setup\\Preparar.sh\" "
                                "\"<ClientDir>preparado\"",
                                "ModVer="})},
          {"SERVER/PROG", "programa 05.11"},
          {"CLIENT/PUESTO.CFG", "puesto 05.11"},
          {"CLIENT/nominas", "nominas 05.11"},
          // Added to the pack later, its folder typed in other case.
          {"Client/Ayuda.TXT", "ayuda 05.11"},
          {"SETUP/PREPARAR.SH", "#!/bin/sh\necho preparado > \"$1\"\n"}};
}

// The installation at 05.10 with its programs runnable and its settings private.
struct WindowsPackRun : InstalledRun {
  std::string packs = MakeTempDir("paquetes");

  WindowsPackRun() : InstalledRun("05.10", "05.10", kPassword) {
    engine.ValidatorMaster()->SetVariable("Connection", "[LOCAL]");
    WriteFileMode(server + "prog", "programa 05.10", 0750);
    WriteFileMode(client + "puesto.cfg", "puesto 05.10", 0640);
    WriteFileMode(client + "nominas", "nominas 05.10", 0755);
    answers = {packs};
  }
  // Every file of the installation (the undo folder aside): content and mode.
  std::map<std::string, std::pair<std::string, unsigned>> Files() const {
    std::map<std::string, std::pair<std::string, unsigned>> files;
    for (const std::string& top : {server, client})
      for (const auto& e : fs::recursive_directory_iterator(top)) {
        const std::string path = e.path().string();
        if (e.is_regular_file() && path.find("/UpdateUndo/") == std::string::npos)
          files[path.substr(root.size())] = {ReadFile(path), ModeOf(path)};
      }
    return files;
  }
};

struct MakerCase {
  TPackMaker maker;
  bool madeOnWindows;
};

std::string CaseName(const MakerCase& c) {
  return std::string(MakerName(c.maker)) + (c.madeOnWindows ? ", made on Windows" : "");
}

const MakerCase kMakers[] = {
    {TPackMaker::InfoZip, false}, {TPackMaker::InfoZip, true},     {TPackMaker::SevenZip, false},
    {TPackMaker::SevenZip, true}, {TPackMaker::PackBuilder, true},
};

TEST(EngineWindowsPacks, ReplaceTheInstalledFilesWhateverTheirCaseAndKeepProgramsRunnable) {
  for (const MakerCase& c : kMakers) {
    SCOPED_TRACE(CaseName(c));
    WindowsPackRun run;
    MakePack(run.packs + "NM0511.zip", WindowsPack(), kPassword, c.maker);
    if (c.madeOnWindows) MadeOnWindows(run.packs + "NM0511.zip");

    ASSERT_EQ(run.engine.RunProcess(), rcUpdated) << run.engine.V("LastText");
    EXPECT_EQ(run.engine.V("LastText"),
              "El programa Nóminas se ha actualizado de la versión 05.10, a la versión 05.11.");
    const auto files = run.Files();
    // One file per name: the installed ones replaced (keeping their bits), no
    // second file beside them; the new one as the pack spells it.
    std::vector<std::string> names;
    for (const auto& [name, file] : files) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"client/Ayuda.TXT", "client/nominas", "client/preparado",
                                        "client/puesto.cfg", "server/prog", "server/prog.lock",
                                        "server/version.txt"}));
    EXPECT_EQ(files.at("server/prog"), std::make_pair(std::string("programa 05.11"), 0750u));
    EXPECT_EQ(files.at("client/puesto.cfg"), std::make_pair(std::string("puesto 05.11"), 0640u));
    EXPECT_EQ(files.at("client/nominas"), std::make_pair(std::string("nominas 05.11"), 0755u));
    EXPECT_EQ(files.at("client/Ayuda.TXT").first, "ayuda 05.11");
    if (c.madeOnWindows) {
      EXPECT_EQ(files.at("client/Ayuda.TXT").second, 0644u);
    }
    // The pack's script ran though Windows gave it no execute bit.
    EXPECT_EQ(files.at("client/preparado").first, "preparado\n");
    EXPECT_EQ(files.at("server/version.txt").first, "05.11\r\n15/01/2025\r\n");
  }
}

TEST(EngineWindowsPacks, ANameInstalledTwiceInDifferentCaseStopsThePackAndItIsUndone) {
  for (const MakerCase& c : {kMakers[1], kMakers[3]}) {
    SCOPED_TRACE(CaseName(c));
    WindowsPackRun run;
    WriteFile(run.client + "PUESTO.CFG", "otro puesto");
    MakePack(run.packs + "NM0511.zip", WindowsPack(), kPassword, c.maker);
    if (c.madeOnWindows) MadeOnWindows(run.packs + "NM0511.zip");
    const auto before = run.Files();

    EXPECT_EQ(run.engine.RunProcess(), rcError);
    const std::string reason = AmbiguousNames(run.client + "PUESTO.CFG", run.client + "puesto.cfg");
    EXPECT_EQ(run.engine.V("LastText")
                  .rfind("La actualización 05.11 no se ha podido aplicar correctamente.\rError: " +
                             reason + "\r",
                         0),
              0u)
        << run.engine.V("LastText");
    // The server's program, replaced before the failing line, is back.
    EXPECT_EQ(run.Files(), before);
    EXPECT_EQ(run.engine.V("ClientVer"), "05.10");
  }
}

}  // namespace
