// Pack extraction with real archives: packs made by Info-ZIP, the pack
// builder and our zip component are tested and extracted into their working
// folder; wrong passwords, damaged data, climbing entries, bad pack names and
// a cancel give the system's outcomes and write nothing where they should not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/VxFilesBench.h"
#include "support/VxPacks.h"
#include "versions/uVxVersionMaster.h"

using namespace vxtest;
namespace fs = std::filesystem;

namespace {

// Shared by the bench, which sets it as the pack password on the file master, and by MakePack, so
// only packs built with it pass the check; the wrong-password case builds its pack with a
// different one.
const char* const kPassword = "Prueba-Clave.Pack_01";

// Pack contents keyed by their path inside the archive; Info.ini is the only entry the "Info.ini"
// mask extracts, and the Server entries let tests confirm that nothing else appeared.
const TPackFiles kFiles = {
    {"Info.ini", InfoIni("05.11", "05.10", {"Copy=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\""})},
    {"Server/prog", "programa 05.11"},
    {"Server/sub/datos.txt", "datos 05.11"},
    {"Client/puesto.cfg", "puesto 05.11"},
};

// Each bench gets its own packs folder from MakeTempDir, and node points at a pack inside it; the
// constructor's name becomes PackFileName, from which both Pack() and Folder() are derived.
struct ExtractBench : TFilesBench {
  std::string packs = MakeTempDir("packs");
  vx::TVxVersionNode node;
  ExtractBench(const std::string& name = "NM0511.zip") {
    fm.SetPackPassword(kPassword);
    node.Version = "05.11";
    node.PackFolder = packs;
    node.PackFileName = name;
  }
  // Full pack path: the packs folder and the pack file name joined with no separator added.
  std::string Pack() const { return packs + node.PackFileName; }
  // Expected working folder: the extraction base, then the pack file name, then "/", for example
  // base + "NM0511.zip/"; TempFolder is compared against this form.
  std::string Folder() const {
    return vx::TVxFileMaster::ExtractBaseFolder() + node.PackFileName + "/";
  }
};

TEST(FilesExtractTest, PacksOfEveryMakerAreTestedAndExtracted) {
  // Each maker gets its own pack name, built from the enum's integer value, so runs in one process
  // never share a working folder.
  for (TPackMaker maker : {TPackMaker::InfoZip, TPackMaker::PackBuilder, TPackMaker::Component}) {
    SCOPED_TRACE(MakerName(maker));
    ExtractBench b("NM0511" + std::to_string(int(maker)) + ".zip");
    MakePack(b.Pack(), kFiles, kPassword, maker);

    // Only the information file, after a test of the whole archive.
    ASSERT_EQ(b.fm.ExtractFiles(&b.node, "Info.ini"), 1) << b.LastText();
    // Extracting only the information file still tests the whole archive first and reports a check
    // rather than an extraction, which is why Extracted stays false and the statuses include the
    // checking step.
    EXPECT_EQ(b.LastText(), "Comprobado.");
    EXPECT_EQ(b.node.TempFolder, b.Folder());
    EXPECT_EQ(ReadFile(b.Folder() + "Info.ini"), kFiles.at("Info.ini"));
    EXPECT_FALSE(Exists(b.Folder() + "Server"));
    EXPECT_FALSE(b.node.Extracted);
    EXPECT_EQ(b.comm.statuses.front(), "Analizando...");
    EXPECT_NE(std::find(b.comm.statuses.begin(), b.comm.statuses.end(), "Comprobando..."),
              b.comm.statuses.end());

    // Then everything.
    ASSERT_EQ(b.fm.ExtractFiles(&b.node, "*"), 1) << b.LastText();
    EXPECT_EQ(b.LastText(), "Extraídos.");
    EXPECT_TRUE(b.node.Extracted);
    for (const auto& [path, content] : kFiles) EXPECT_EQ(ReadFile(b.Folder() + path), content);
    EXPECT_EQ(b.comm.progress.back(), 100);
  }
}

TEST(FilesExtractTest, BadPacksFailWithTheSystemsMessagesAndWriteNothingOutside) {
  struct Case {
    const char* name;
    std::function<void(const std::string& pack)> make;
    std::string mask;
    std::string lastText;
  };
  // The file name carries the process id so parallel test processes never collide; after each case
  // it is looked for beside the working folders, where an entry that climbed out of its folder
  // would land.
  const std::string outsideName = "fuera-" + std::to_string(getpid()) + ".txt";
  auto wrongPassword = [](const std::string& pack) { MakePack(pack, kFiles, "Otra-Clave"); };
  // Adds a 200000-byte noise entry so Damage has data away from Info.ini to break; the
  // information-file case then shows that the whole-archive test still fails.
  auto damaged = [](const std::string& pack) {
    TPackFiles files = kFiles;
    files["Server/grande.bin"] = Noise(200000, 7);
    MakePack(pack, files, kPassword);
    Damage(pack);
  };
  auto climbing = [&](const std::string& pack) { MakeClimbingPack(pack, outsideName); };
  // Mask "Info.ini" fails at the check step with checkFailed, and mask "*" fails at extraction
  // with extractFailed, whatever the kind of damage.
  const std::string checkFailed = "No se pudo comprobar el archivo de actualización.";
  const std::string extractFailed = "No se pudieron extraer todos los archivos.";
  const std::vector<Case> cases = {
      {"wrong password, information file", wrongPassword, "Info.ini", checkFailed},
      {"wrong password, everything", wrongPassword, "*", extractFailed},
      {"damaged data elsewhere, information file", damaged, "Info.ini", checkFailed},
      {"damaged data, everything", damaged, "*", extractFailed},
      {"entry leaving the folder, information file", climbing, "Info.ini", checkFailed},
      {"entry leaving the folder, everything", climbing, "*", extractFailed},
      {"no archive at all", [](const std::string&) {}, "*", extractFailed},
      {"not an archive", [](const std::string& p) { WriteFile(p, "no soy un zip"); }, "Info.ini",
       checkFailed},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Names run NM0520.zip, NM0521.zip and so on, one per case, so no case sees files left in
    // another case's working folder.
    ExtractBench b("NM05" + std::to_string(20 + n++) + ".zip");
    c.make(b.Pack());
    // 0 is the failure result here, against 1 for success and -2 for a cancel.
    EXPECT_EQ(b.fm.ExtractFiles(&b.node, c.mask), 0);
    EXPECT_EQ(b.LastText(), c.lastText);
    EXPECT_FALSE(b.node.Extracted);
    // A failed test extracts nothing, not even the information file.
    if (c.mask == "Info.ini") {
      EXPECT_FALSE(Exists(b.Folder() + "Info.ini"));
    }
    EXPECT_FALSE(Exists(vx::TVxFileMaster::ExtractBaseFolder() + outsideName));
    // The reason is in the run log, never the password.
    ASSERT_FALSE(b.comm.logs.empty());
    // rfind from position 0 returning 0 means the last log line starts with "Zip ".
    EXPECT_EQ(b.comm.logs.back().rfind("Zip ", 0), 0u) << b.comm.logs.back();
    // Every log line of the run is scanned for the password text, not only the last one.
    for (const std::string& line : b.comm.logs) EXPECT_EQ(line.find(kPassword), std::string::npos);
  }
}

TEST(FilesExtractTest, CancelDuringExtractionStopsWithMinusTwo) {
  ExtractBench b;
  // The user cancels once the extraction has started and before it ends.
  RecordingComm comm;
  // Cancel becomes true only once a progress value strictly between 0 and 100 has been recorded,
  // that is, in the middle of the extraction.
  comm.cancelWhen = [&comm] {
    return std::any_of(comm.progress.begin(), comm.progress.end(),
                       [](int percent) { return percent > 0 && percent < 100; });
  };
  b.fm.SetProcessComm(&comm);
  TPackFiles files = kFiles;
  // Eight 300000-byte entries make the extraction long enough to report progress before it ends;
  // the last of them, grande7, must not exist after the cancel.
  for (int i = 0; i < 8; ++i) files["Server/grande" + std::to_string(i)] = Noise(300000, i);
  MakePack(b.Pack(), files, kPassword);
  EXPECT_EQ(b.fm.ExtractFiles(&b.node, "*"), -2);
  EXPECT_EQ(b.LastText(), "Valor de retorno desconocido.");
  EXPECT_FALSE(b.node.Extracted);
  EXPECT_FALSE(Exists(b.Folder() + "Server/grande7"));
}

TEST(FilesExtractTest, TheWorkingFolderIsNamedAfterAPlainPackFileNameOnly) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // Only a bare file name is accepted; dot names, parent references and either kind of slash are
  // rejected with the name message, even though no pack is made for them.
  const std::vector<Case> cases = {
      {"A.zip", true},
      {"..", false},
      {".", false},
      {"../NM0511.zip", false},
      {"sub/NM0511.zip", false},
      {"sub\\NM0511.zip", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExtractBench b(c.name);
    if (c.accepted) MakePack(b.Pack(), kFiles, kPassword);
    const int result = b.fm.ExtractFiles(&b.node, "*");
    if (c.accepted) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(b.node.TempFolder, vx::TVxFileMaster::ExtractBaseFolder() + "A.zip/");
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(b.LastText(),
                "El nombre del archivo de actualización (" + c.name + ") no es válido.");
      // A rejected name leaves TempFolder empty, so no working folder was ever chosen.
      EXPECT_TRUE(b.node.TempFolder.empty());
    }
  }
  ExtractBench bare;
  // A blank pack folder with the default name fails for lack of node information, which is a
  // different message from the one the name check gives.
  bare.node.PackFolder = " ";
  EXPECT_EQ(bare.fm.ExtractFiles(&bare.node, "*"), 0);
  EXPECT_EQ(bare.LastText(), "VersionNode no tiene suficiente información.");
}

TEST(FilesExtractTest, APartlyExtractedPackIsExtractedAgainFromScratch) {
  ExtractBench b;
  MakePack(b.Pack(), kFiles, kPassword);
  // What an interrupted run left: a cut file and a file of another pack.
  WriteFile(b.Folder() + "Server/prog", "prog");
  WriteFile(b.Folder() + "Server/ajeno.dll", "de otro paquete");
  ASSERT_EQ(b.fm.ExtractFiles(&b.node, "*"), 1);
  EXPECT_EQ(ReadFile(b.Folder() + "Server/prog"), "programa 05.11");
  EXPECT_FALSE(Exists(b.Folder() + "Server/ajeno.dll"));

  // A working folder outside the temporary folder is never emptied.
  ExtractBench outside("NM0599.zip");
  MakePack(outside.Pack(), kFiles, kPassword);
  // A TempFolder set beforehand outside the extraction base is used as given; mio.txt must survive
  // while the pack's files are added beside it.
  outside.node.TempFolder = outside.dir + "trabajo/";
  WriteFile(outside.node.TempFolder + "mio.txt", "mío");
  ASSERT_EQ(outside.fm.ExtractFiles(&outside.node, "*"), 1);
  EXPECT_EQ(ReadFile(outside.node.TempFolder + "mio.txt"), "mío");
  EXPECT_EQ(ReadFile(outside.node.TempFolder + "Client/puesto.cfg"), "puesto 05.11");
}

TEST(FilesExtractTest, OnlyFoldersInsideTheTemporaryFolderCountAsWorkingFolders) {
  const std::string base = vx::TVxFileMaster::ExtractBaseFolder();
  const std::string elsewhere = MakeTempDir("elsewhere");
  // "real" is a plain folder and "enlace" a symlink from inside the base to a folder elsewhere;
  // the symlink is removed first so create_directory_symlink does not fail on one left by an
  // earlier run.
  fs::create_directories(base + "real");
  fs::remove(base + "enlace");
  fs::create_directory_symlink(elsewhere, base + "enlace");
  // Inside means strictly below the base, with or without a trailing slash and whether or not the
  // folder exists yet; the base itself, relative or empty paths, ".." segments (even one that
  // stays inside) and a symlinked folder all count as outside.
  const std::vector<std::pair<std::string, bool>> cases = {
      {base + "NM0511.zip/", true},
      {base + "NM0511.zip", true},
      {base + "real/sub/", true},
      {base, false},
      {"/", false},
      {elsewhere, false},
      {base + "../x/", false},
      {base + "a/../b/", false},
      {base + "enlace/", false},
      {"relativa/", false},
      {"", false},
  };
  for (const auto& [folder, inside] : cases)
    EXPECT_EQ(vx::TVxFileMaster::IsInsideExtractBase(folder), inside) << folder;
}

}  // namespace
