// Names looked up without case on a real folder tree: each part of a path is
// found folder by folder as it is spelt on disk, new parts keep the spelling
// given, and a name that exists twice in different case is an error naming
// both, never a guess.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/uVxFileWalk.h"
#include "support/VxChecks.h"
#include "support/VxFilesBench.h"

using namespace vxtest;

namespace {

// The tree every case looks into.
std::string NamesTree() {
  const std::string root = MakeTempDir("nombres");
  for (const char* file :
       {"Programa/Datos/puesto.cfg", "Programa/NOMINAS", "Programa/Año/Ñu.txt", "dup/puesto.cfg",
        "dup/PUESTO.CFG", "dup/otro.txt", "DupDir/Sub/a.txt", "DupDir/SUB/b.txt"})
    WriteFile(root + file, file);
  return root;
}

TEST(FilesNoCase, PathsAreFoundFolderByFolderWithoutCase) {
  const std::string root = NamesTree();
  struct Row {
    const char* given;            // below root
    const char* resolved;         // below root; nullptr: ambiguous
    const char* first = nullptr;  // the two spellings of an ambiguous name, below root
    const char* second = nullptr;
  };
  const Row rows[] = {
      {"programa/datos/PUESTO.CFG", "Programa/Datos/puesto.cfg"},
      {"PROGRAMA/nominas", "Programa/NOMINAS"},
      {"Programa/Datos/puesto.cfg", "Programa/Datos/puesto.cfg"},
      {"programa/datos/", "Programa/Datos/"},  // a folder keeps its final "/"
      {"PROGRAMA/AÑO/ñu.TXT", "Programa/Año/Ñu.txt"},
      // Parts that do not exist keep the spelling given, and so do those below them.
      {"programa/Nuevo/Datos/Extra.TXT", "Programa/Nuevo/Datos/Extra.TXT"},
      {"programa/datos/Nuevo.CFG", "Programa/Datos/Nuevo.CFG"},
      {"programa/../PROGRAMA/datos", "Programa/../Programa/Datos"},
      {"programa//datos", "Programa//Datos"},
      // A folder holding a name twice is only a problem for that name.
      {"DUP/Otro.txt", "dup/otro.txt"},
      {"dup/puesto.cfg", nullptr, "dup/PUESTO.CFG", "dup/puesto.cfg"},
      {"DUP/Puesto.Cfg", nullptr, "dup/PUESTO.CFG", "dup/puesto.cfg"},
      {"dupdir/sub/a.txt", nullptr, "DupDir/SUB", "DupDir/Sub"},
      {"dupdir/SUB/", nullptr, "DupDir/SUB", "DupDir/Sub"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.given);
    if (r.resolved) {
      EXPECT_EQ(vx::ResolvePathNoCase(root + r.given), root + r.resolved);
    } else {
      EXPECT_EQ(ErrorOf([&] { vx::ResolvePathNoCase(root + r.given); }),
                AmbiguousNames(root + r.first, root + r.second));
    }
  }
}

TEST(FilesNoCase, APlainNameAfterTheFolderIsFoundAndAMaskIsKept) {
  const std::string root = NamesTree();
  struct Row {
    const char* given;
    const char* resolved;  // nullptr: ambiguous
  };
  const Row rows[] = {
      {"programa/datos/PUESTO.cfg", "Programa/Datos/puesto.cfg"},
      {"programa/datos/*.CFG", "Programa/Datos/*.CFG"},
      {"programa/datos/", "Programa/Datos/*"},
      {"programa/datos/nuevo.cfg", "Programa/Datos/nuevo.cfg"},
      // A mask that selects both spellings is no ambiguity: it names both.
      {"dup/*.cfg", "dup/*.cfg"},
      {"dup/puesto.???", "dup/puesto.???"},
      {"dup/PUESTO.cfg", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.given);
    if (r.resolved) {
      EXPECT_EQ(vx::ResolveMaskPathNoCase(root + r.given), root + r.resolved);
    } else {
      EXPECT_EQ(ErrorOf([&] { vx::ResolveMaskPathNoCase(root + r.given); }),
                AmbiguousNames(root + "dup/PUESTO.CFG", root + "dup/puesto.cfg"));
    }
  }
}

TEST(FilesNoCase, FolderNamesKnowTheNamesAddedToThem) {
  const std::string root = NamesTree();
  vx::TVxFolderNames names(root + "Programa/");
  EXPECT_EQ(names.Find("datos"), "Datos");
  EXPECT_EQ(names.Find("nuevo.TXT"), "");
  names.Add("Nuevo.txt");
  EXPECT_EQ(names.Find("NUEVO.TXT"), "Nuevo.txt");
  names.Add("NUEVO.TXT");
  EXPECT_EQ(ErrorOf([&] { names.Find("nuevo.txt"); }),
            AmbiguousNames(root + "Programa/Nuevo.txt", root + "Programa/NUEVO.TXT"));
  // Three spellings are all named.
  vx::TVxFolderNames three(root + "x/", {"a", "A", "b"});
  three.Add("a");  // already known: no second entry
  EXPECT_EQ(three.Matches("A").size(), 2u);
  vx::TVxFolderNames many(root + "x/", {"ab", "AB", "Ab"});
  EXPECT_EQ(ErrorOf([&] { many.Find("aB"); }),
            "Los nombres \"" + root + "x/ab\", \"" + root + "x/AB\" y \"" + root +
                "x/Ab\" sólo se diferencian en mayúsculas y minúsculas; no se sabe cuál usar. "
                "Deje sólo uno de ellos.");
}

}  // namespace
