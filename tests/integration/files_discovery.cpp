// Local pack discovery on real folders: the pack of one version or the newest
// pack above the installed version, files in the folder before files in its
// subfolders, names matched without case and given back as spelt on disk, the
// copy marker kept, and a cancel.
#include <gtest/gtest.h>

#include "support/VxFilesBench.h"
#include "versions/uVxVersionMaster.h"

using namespace vxtest;

namespace {

struct DiscoveryCase {
  const char* name;
  // Each entry is written as a file; a name with a slash puts it in a subfolder.
  std::vector<std::string> files;  // below the searched folder
  std::string version;             // wanted ("" = the newest)
  std::string folderPrefix;        // put in front of PackFolder
  int result;
  std::string found;  // relative to the folder ("" = nothing)
  std::string lastText;
  std::string nodeVersion;
};

// Every case runs on a fresh bench with code "AB" and installed version "01.01". Names such as
// "AB0103.zip" stand for version 01.03. Only versions above 01.01 count as new, which is why
// AB0101.zip alone finds nothing.
TEST(FilesDiscoveryTest, FindsThePackOfAVersionOrTheNewest) {
  const std::string marker = vx::kCopyMarker;
  const std::vector<DiscoveryCase> cases = {
      {"newest in the folder",
       {"AB0101.zip", "AB0103.zip", "AB0102.zip"},
       "",
       "",
       1,
       "AB0103.zip",
       "Versión nueva encontrada 01.03.",
       "01.03"},
      {"the folder wins over its subfolders",
       {"sub/AB0105.zip", "AB0103.zip"},
       "",
       "",
       1,
       "AB0103.zip",
       "Versión nueva encontrada 01.03.",
       "01.03"},
      {"the newest of the subfolders",
       {"a/AB0104.zip", "b/c/AB0106.zip", "d/AB0105.zip"},
       "",
       "",
       1,
       "b/c/AB0106.zip",
       "Versión nueva encontrada 01.06.",
       "01.06"},
      {"names that carry no version",
       {"AB0103.zip.bak", "XY0103.zip", "AB01A3.zip", "AB0101.zip"},
       "",
       "",
       -1,
       "",
       "No se han econtrado versiones nuevas.",
       ""},
      {"only versions above the installed one",
       {"AB0100.zip", "sub/AB0101.zip"},
       "",
       "",
       -1,
       "",
       "No se han econtrado versiones nuevas.",
       ""},
      {"case does not matter, the spelling on disk is kept",
       {"ab0103.Zip"},
       "",
       "",
       1,
       "ab0103.Zip",
       "Versión nueva encontrada 01.03.",
       "01.03"},
      {"a folder named like a pack is no pack",
       {"AB0104.zip/x", "AB0103.zip"},
       "",
       "",
       1,
       "AB0103.zip",
       "Versión nueva encontrada 01.03.",
       "01.03"},
      {"one version",
       {"AB0103.zip", "AB0102.zip"},
       "01.02",
       "",
       1,
       "AB0102.zip",
       "Versión encontrada 01.02.",
       "01.02"},
      {"one version written in other case",
       {"ab0102.ZIP"},
       "01.02",
       "",
       1,
       "ab0102.ZIP",
       "Versión encontrada 01.02.",
       "01.02"},
      {"one version in a subfolder",
       {"x/y/AB0102.zip"},
       "01.02",
       "",
       1,
       "x/y/AB0102.zip",
       "Versión encontrada 01.02.",
       "01.02"},
      {"one version that is not there",
       {"AB0103.zip"},
       "01.02",
       "",
       -3,
       "",
       "No se ha econtrado la versión 01.02",
       "01.02"},
      {"the copy marker is kept",
       {"AB0103.zip"},
       "",
       marker,
       1,
       "AB0103.zip",
       "Versión nueva encontrada 01.03.",
       "01.03"},
  };
  for (const auto& c : cases) {
    // Names the failing case in the message, since every case runs inside one test.
    SCOPED_TRACE(c.name);
    TFilesBench b;
    b.validator.SetVariable("appcode", "AB");
    b.validator.SetVariable("ServerVer", "01.01");
    const std::string folder = b.dir + "packs/";
    for (const std::string& f : c.files) WriteFile(folder + f, "zip");
    vx::TVxVersionNode node;
    node.Version = c.version;
    // The prefix, such as the copy marker, sits in front of the real folder and must still be
    // there in front of the folder where the pack was found.
    node.PackFolder = c.folderPrefix + folder;
    EXPECT_EQ(b.fm.GetVersion(&node), c.result);
    EXPECT_EQ(b.LastText(), c.lastText);
    EXPECT_EQ(node.Version, c.nodeVersion);
    // On success PackFolder moves to the folder the file was found in, and PackFileName keeps the
    // name as spelt on disk. On failure PackFolder is left as it was given.
    if (c.result == 1) {
      const std::string path = folder + c.found;
      EXPECT_EQ(node.PackFileName, vx::TVxValidatorMaster::ExtractFileName(path));
      EXPECT_EQ(node.PackFolder, c.folderPrefix + vx::TVxValidatorMaster::ExtractFilePath(path));
      // The prefix is cut off before checking the disk, because it is not part of the real path.
      EXPECT_TRUE(Exists(node.PackFolder.substr(c.folderPrefix.size()) + node.PackFileName));
    } else {
      EXPECT_EQ(node.PackFolder, c.folderPrefix + folder);
    }
    EXPECT_EQ(b.comm.statuses.front(), "Buscando...");
    EXPECT_EQ(b.comm.statuses.back(), c.lastText);
    EXPECT_EQ(b.comm.progress.back(), 100);
  }
}

TEST(FilesDiscoveryTest, EmptyOrMissingFoldersFindNothingAndACancelStops) {
  TFilesBench b;
  b.validator.SetVariable("appcode", "AB");
  b.validator.SetVariable("ServerVer", "01.01");
  vx::TVxVersionNode node;
  node.Version = "01.02";
  // Even with nothing found, the node is given the name expected for the wanted version,
  // "AB0102.zip".
  EXPECT_EQ(b.fm.GetVersion(&node), -3);  // no folder at all
  EXPECT_EQ(node.PackFileName, "AB0102.zip");
  node.PackFolder = b.dir + "no-existe/";
  EXPECT_EQ(b.fm.GetVersion(&node), -3);

  WriteFile(b.dir + "packs/AB0102.zip", "zip");
  node.PackFolder = b.dir + "packs/";
  // With the pack present but the cancel set, the result is -2 and the folder is left unchanged.
  b.comm.cancelled = true;
  EXPECT_EQ(b.fm.GetVersion(&node), -2);
  EXPECT_EQ(node.PackFolder, b.dir + "packs/");

  // A failure of the search itself: the system's two status lines and -3.
  b.comm.cancelled = false;
  // Without "appcode" the search itself fails. It reports the system's error line followed by its
  // own last text, and returns -3.
  b.validator.DeleteVariable("appcode");
  vx::TVxVersionNode newest;
  newest.PackFolder = b.dir + "packs/";
  EXPECT_EQ(b.fm.GetVersion(&newest), -3);
  ASSERT_GE(b.comm.statuses.size(), 2u);
  EXPECT_EQ(b.comm.statuses[b.comm.statuses.size() - 2], "Se produjo un error en la búsqueda.");
  EXPECT_EQ(b.comm.statuses.back(), b.LastText());
}

}  // namespace
