// Script commands on packs written for a file system without case: COPY,
// DELETE, MODVER, EXECUTE and REGISTRAR find the pack's and the installation's
// files and folders whatever their case, new files and folders take the
// spelling of the pack or the script, a name that exists twice in different
// case fails the command naming both (and the undo puts everything back), and
// the permission bits of replaced, new and executed files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/VxScriptBench.h"

using namespace vxtest;
namespace fs = std::filesystem;

namespace {

struct TEntry {
  std::string content;  // "<dir>" for a folder
  unsigned mode = 0;
  bool operator==(const TEntry&) const = default;
};
using TTree = std::map<std::string, TEntry>;

// Everything below folder: relative path -> content and mode.
TTree Tree(const std::string& folder) {
  TTree tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string path = e.path().string();
    tree[path.substr(folder.size())] = {e.is_directory() ? "<dir>" : ReadFile(path), ModeOf(path)};
  }
  return tree;
}

// The sandbox without the undo folder (backups come and go).
TTree Sandbox(const TScriptBench& b) {
  TTree tree = Tree(b.dir);
  std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with("undo"); });
  return tree;
}

// The bits a folder made by the copy gets.
unsigned NewFolderMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0777 & ~mask;
}

// A pack extracted as Windows tools name things (CLIENT/, upper-case names),
// and an installation spelt the Linux way.
void PackAndInstallation(TScriptBench& b) {
  WriteFileMode(b.dir + "pack/CLIENT/PUESTO.CFG", "puesto nuevo", 0644);
  WriteFileMode(b.dir + "pack/CLIENT/nominas", "programa nuevo", 0644);
  WriteFileMode(b.dir + "pack/CLIENT/Informes/Mensual.TXT", "informe nuevo", 0644);
  WriteFileMode(b.dir + "app/puesto.cfg", "puesto viejo", 0600);
  WriteFileMode(b.dir + "app/NOMINAS", "programa viejo", 0755);
  WriteFileMode(b.dir + "app/informes/mensual.txt", "informe viejo", 0644);
}

TEST(ScriptNames, CopyFindsThePacksAndTheInstallationsNamesWithoutCase) {
  struct Case {
    const char* name;
    std::string line;
    std::map<std::string, std::string> changed;  // below app/: path -> new content
  };
  const std::vector<Case> cases = {
      {"every name, folders of both sides in other case",
       "COPY = \"<dir>pack\\Client\\*.*\" \"<dir>App\" <RECURSIVE>",
       {{"puesto.cfg", "puesto nuevo"},
        {"NOMINAS", "programa nuevo"},
        {"informes/mensual.txt", "informe nuevo"}}},
      {"one file named in other case",
       "COPY = <dir>PACK\\client\\PUESTO.cfg <dir>APP\\",
       {{"puesto.cfg", "puesto nuevo"}}},
      {"into a folder of the installation in other case",
       "COPY = <dir>pack\\client\\informes\\* <dir>app\\INFORMES",
       {{"informes/mensual.txt", "informe nuevo"}}},
      {"names without an extension with *.",
       "COPY = <dir>pack\\client\\*. <dir>app",
       {{"NOMINAS", "programa nuevo"}}},
      // New folders take the script's spelling, new files the pack's.
      {"new folders and files",
       "COPY = <dir>pack\\client\\* <dir>app\\Nuevo\\Sub <RECURSIVE>",
       {{"Nuevo/Sub/PUESTO.CFG", "puesto nuevo"},
        {"Nuevo/Sub/nominas", "programa nuevo"},
        {"Nuevo/Sub/Informes/Mensual.TXT", "informe nuevo"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptBench b;
    PackAndInstallation(b);
    const TTree before = Tree(b.dir + "app/");
    ASSERT_EQ(b.Run(c.line), 1) << b.LastText();

    TTree expected = before;
    for (const auto& [path, content] : c.changed) {
      if (!expected.count(path)) {
        // A new file with its new folders (pack files are 0644).
        for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path())
          expected[p.string()] = {"<dir>", NewFolderMode()};
        expected[path] = {content, 0644};
      } else {
        expected[path].content = content;  // replaced: same name, same mode
      }
    }
    EXPECT_EQ(Tree(b.dir + "app/"), expected);
    // The journal names the installation's files as they are on disk, so the
    // undo puts back exactly what was there.
    for (const std::string& line : b.Journal()) EXPECT_THAT(line, ::testing::HasSubstr("/app/"));
    ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
    EXPECT_EQ(Tree(b.dir + "app/"), before);
  }
}

TEST(ScriptNames, DeleteModVerExecuteAndRegistrarFindTheirFilesWithoutCase) {
  TScriptBench b;
  PackAndInstallation(b);
  WriteFile(b.dir + "app/version.txt", "05.10\r\n");
  WriteFile(b.dir + "app/informes/anual.txt", "anual");
  WriteFileMode(b.dir + "tools/mark.sh", "#!/bin/sh\necho ran >> \"$1\"\n", 0755);
  WriteFile(b.dir + "lib/comp.dll", "not a library");
  const TTree before = Tree(b.dir + "app/");

  ASSERT_EQ(b.Run("DELETE = <dir>APP\\Informes\\MENSUAL.TXT"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/informes/mensual.txt"));
  EXPECT_TRUE(Exists(b.dir + "app/informes/anual.txt"));
  ASSERT_EQ(b.Run("DELETE = <dir>App\\*.CFG"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/puesto.cfg"));
  ASSERT_EQ(b.Run("MODVER = 05.11 \"\" \"<dir>APP\\Version.TXT\""), 1) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "app/version.txt"), "05.11\r\n");
  EXPECT_FALSE(Exists(b.dir + "app/Version.TXT"));
  ASSERT_EQ(b.Run("EXECUTE = <dir>TOOLS\\Mark.SH <dir>marks"), 1) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "marks"), "ran\n");
  // The component is found (its name as on disk in the message), though it
  // cannot be registered.
  EXPECT_EQ(b.Run("REGISTRAR = <dir>LIB\\Comp.DLL"), -2);
  EXPECT_EQ(b.LastText(), "No se ha podido registrar el componente \"comp.dll\".");

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(Tree(b.dir + "app/"), before);
}

TEST(ScriptNames, ANameThatExistsTwiceInDifferentCaseFailsTheCommandNamingBoth) {
  struct Case {
    const char* name;
    std::function<void(TScriptBench&)> arrange;
    std::string line;
    std::string first, second;  // below dir
  };
  const std::vector<Case> cases = {
      {"target file of a COPY",
       [](TScriptBench& b) { WriteFile(b.dir + "app/PUESTO.CFG", "otro"); },
       "COPY = <dir>pack\\client\\* <dir>app", "app/PUESTO.CFG", "app/puesto.cfg"},
      {"folder on the way to the target",
       [](TScriptBench& b) { WriteFile(b.dir + "app/Informes/x.txt", "x"); },
       "COPY = <dir>pack\\client\\informes\\* <dir>app\\informes\\", "app/Informes",
       "app/informes"},
      {"subfolder of a recursive COPY",
       [](TScriptBench& b) { WriteFile(b.dir + "app/Informes/x.txt", "x"); },
       "COPY = <dir>pack\\client\\* <dir>app <RECURSIVE>", "app/Informes", "app/informes"},
      {"two files of the pack",
       [](TScriptBench& b) { WriteFile(b.dir + "pack/CLIENT/Puesto.cfg", "otro"); },
       "COPY = <dir>pack\\client\\*.cfg <dir>app", "pack/CLIENT/PUESTO.CFG",
       "pack/CLIENT/Puesto.cfg"},
      {"folder of the pack", [](TScriptBench& b) { WriteFile(b.dir + "pack/client/x", "x"); },
       "COPY = <dir>pack\\Client\\* <dir>app", "pack/CLIENT", "pack/client"},
      {"file of a DELETE", [](TScriptBench& b) { WriteFile(b.dir + "app/PUESTO.CFG", "otro"); },
       "DELETE = <dir>app\\Puesto.cfg", "app/PUESTO.CFG", "app/puesto.cfg"},
      {"version file of a MODVER",
       [](TScriptBench& b) {
         WriteFile(b.dir + "app/version.txt", "05.10\r\n");
         WriteFile(b.dir + "app/VERSION.TXT", "05.10\r\n");
       },
       "MODVER = 05.11 \"\" <dir>app\\Version.txt", "app/VERSION.TXT", "app/version.txt"},
      {"program of an EXECUTE",
       [](TScriptBench& b) {
         WriteFileMode(b.dir + "app/run.sh", "#!/bin/sh\n", 0755);
         WriteFileMode(b.dir + "app/RUN.SH", "#!/bin/sh\n", 0755);
       },
       "EXECUTE = <dir>app\\Run.sh", "app/RUN.SH", "app/run.sh"},
      {"component of a REGISTRAR",
       [](TScriptBench& b) {
         WriteFile(b.dir + "app/c.dll", "x");
         WriteFile(b.dir + "app/C.DLL", "x");
       },
       "REGISTRAR = <dir>app\\c.Dll", "app/C.DLL", "app/c.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptBench b;
    PackAndInstallation(b);
    c.arrange(b);
    const TTree before = Sandbox(b);
    // A plain failure of the line (the pack is undone), not an exception.
    ASSERT_EQ(b.Run(c.line), -2);
    EXPECT_EQ(b.LastText(), AmbiguousNames(b.dir + c.first, b.dir + c.second));
    ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
    EXPECT_EQ(Sandbox(b), before);
  }
}

// ---- permission bits ----

TEST(ScriptModes, ReplacedFilesKeepTheirBitsAndNewOnesTakeThePacks) {
  TScriptBench b;
  struct File {
    const char* name;
    unsigned packMode;
    unsigned installedMode;  // 0: not installed
    unsigned expected;
  };
  const File files[] = {
      {"nominas", 0644, 0755, 0755},     // a program made on Windows stays runnable
      {"puesto.cfg", 0644, 0600, 0600},  // a private file stays private
      {"leeme.txt", 0755, 0444, 0444},   // a read-only file is replaced and stays read-only
      {"nuevo.txt", 0644, 0, 0644},     {"nuevo.sh", 0755, 0, 0755}, {"privado.key", 0600, 0, 0600},
  };
  for (const File& f : files) {
    WriteFileMode(b.dir + "pack/" + f.name, std::string("nuevo ") + f.name, f.packMode);
    if (f.installedMode) WriteFileMode(b.dir + "app/" + f.name, "viejo", f.installedMode);
  }
  ASSERT_EQ(b.Run("COPY = <dir>pack\\*.* <dir>app"), 1) << b.LastText();
  for (const File& f : files) {
    EXPECT_EQ(ReadFile(b.dir + "app/" + f.name), std::string("nuevo ") + f.name);
    EXPECT_EQ(ModeOf(b.dir + "app/" + f.name), f.expected) << f.name;
  }
  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  for (const File& f : files) EXPECT_EQ(ModeOf(b.dir + "app/" + f.name), f.installedMode) << f.name;
}

TEST(ScriptModes, ReplacedAndRestoredFilesKeepTheirOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give files to another user";
  TScriptBench b;
  const uid_t user = 4321;
  const gid_t group = 4322;
  WriteFileMode(b.dir + "pack/nominas", "nuevo", 0644);
  WriteFileMode(b.dir + "pack/datos.cfg", "nuevo", 0644);
  for (const char* name : {"nominas", "datos.cfg", "viejo.txt"}) {
    WriteFileMode(b.dir + "app/" + name, "viejo", 0750);
    ASSERT_EQ(::chown((b.dir + "app/" + name).c_str(), user, group), 0);
  }
  auto owner = [&](const std::string& name) {
    struct stat st {};
    ::stat((b.dir + "app/" + name).c_str(), &st);
    return std::make_pair(st.st_uid, st.st_gid);
  };
  ASSERT_EQ(b.Run("COPY = <dir>pack\\* <dir>app"), 1) << b.LastText();
  ASSERT_EQ(b.Run("DELETE = <dir>app\\viejo.txt"), 1) << b.LastText();
  // A file deleted and then copied anew is a new file: the process's.
  ASSERT_EQ(b.Run("DELETE = <dir>app\\datos.cfg"), 1) << b.LastText();
  ASSERT_EQ(b.Run("COPY = <dir>pack\\datos.cfg <dir>app"), 1) << b.LastText();
  EXPECT_EQ(owner("nominas"), std::make_pair(user, group));
  EXPECT_EQ(ModeOf(b.dir + "app/nominas"), 0750u);
  EXPECT_EQ(owner("datos.cfg"), std::make_pair(uid_t(0), gid_t(0)));

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  for (const char* name : {"nominas", "datos.cfg", "viejo.txt"}) {
    EXPECT_EQ(ReadFile(b.dir + "app/" + name), "viejo") << name;
    EXPECT_EQ(owner(name), std::make_pair(user, group)) << name;
    EXPECT_EQ(ModeOf(b.dir + "app/" + name), 0750u) << name;
  }
}

TEST(ScriptModes, OwnCopiesWithoutExecuteBitsRunAllTheSame) {
  struct Case {
    const char* name;
    std::string program;              // below dir, written with mode 0644 (0600 for ".priv")
    std::vector<std::string> before;  // lines run first
    std::string line;
    bool undo;
    bool runs;
    unsigned modeAfter;
  };
  const std::vector<Case> cases = {
      {"extracted from the pack",
       "tmp/pack/SETUP/prep.sh",
       {},
       "EXECUTE = <UpdateTempPath>setup\\Prep.sh <dir>marks",
       false,
       true,
       0755},
      {"extracted, private",
       "tmp/pack/prep.priv",
       {},
       "EXECUTE = <UpdateTempPath>prep.priv <dir>marks",
       false,
       true,
       0700},
      {"extracted, run by the undo",
       "tmp/pack/limpiar.sh",
       {},
       "EXECUTEUNDO = <UpdateTempPath>LIMPIAR.sh <dir>marks",
       true,
       true,
       0755},
      {"added by this pack",
       "pack/tool.sh",
       {"COPY = <dir>pack\\tool.sh <dir>app"},
       "EXECUTE = <dir>app\\Tool.sh <dir>marks",
       false,
       true,
       0755},
      // The installation's own file is not ours to change.
      {"the installation's",
       "app/old.sh",
       {},
       "EXECUTE = <dir>app\\old.sh <dir>marks",
       false,
       false,
       0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptBench b;
    b.v.SetVariable("UpdateTempPath", b.dir + "tmp/pack/");
    const bool priv = c.program.ends_with(".priv");
    WriteFileMode(b.dir + c.program, "#!/bin/sh\necho ran >> \"$1\"\n", priv ? 0600 : 0644);
    for (const std::string& line : c.before) ASSERT_EQ(b.Run(line), 1) << b.LastText();
    const std::string ran = fs::path(c.program).filename().string();
    const int result = b.Run(c.line, nullptr, c.undo);
    if (c.runs) {
      EXPECT_EQ(result, 1) << b.LastText();
      EXPECT_EQ(ReadFile(b.dir + "marks"), "ran\n");
    } else {
      EXPECT_EQ(result, -2);
      EXPECT_EQ(b.LastText(), "Error al ejecutar programa interno de actualización.");
      EXPECT_FALSE(Exists(b.dir + "marks"));
    }
    const std::string where = c.before.empty() ? b.dir + c.program : b.dir + "app/" + ran;
    EXPECT_EQ(ModeOf(where), c.modeAfter);
  }
}

}  // namespace
