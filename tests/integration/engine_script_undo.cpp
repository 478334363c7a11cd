// Undoing a pack: the journal runs back last change first through the script
// commands, so every file ends as it was before the pack; the backups go
// afterwards, and a step that cannot be undone keeps journal and backups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/VxError.h"
#include "support/VxScriptBench.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

// Status line the undo reports when every journaled step was replayed; the tests look for it among
// all statuses, not as the last one.
const char kUndone[] = "Actualización deshecha correctamente.";
// Start of LastText after a failed undo: the reason follows the carriage return, so the tests
// append the exact message they expect.
const char kNotUndone[] = "La actualización no se ha podido deshacer correctamente.\rError: ";

// Runs the lines forward, each of which must succeed.
void RunForward(TScriptBench& b, const std::vector<std::string>& lines) {
  // Each line must give 1; on a failure the message names the line and the engine's LastText, and
  // the test goes no further with that helper.
  for (const std::string& line : lines) ASSERT_EQ(b.Run(line), 1) << line << ": " << b.LastText();
}

// Gives false for a folder that does not exist, so a passing check also proves the undo folder
// itself was kept.
bool FolderIsEmpty(const std::string& folder) {
  return fs::is_directory(folder) && fs::is_empty(folder);
}

TEST(ScriptUndo, FileReplacedTwiceEndsWithItsOriginalContent) {
  TScriptBench b;
  b.Files({{"app/f.txt", "original"}, {"one/f.txt", "first"}, {"two/f.txt", "second"}});
  RunForward(b, {"COPY = <dir>one/f.txt <dir>app", "COPY = <dir>two/f.txt <dir>app"});
  ASSERT_EQ(ReadFile(b.dir + "app/f.txt"), "second");
  // LastText and the recorded actions are reset so that what follows shows only the undo's own
  // effect: a successful undo leaves LastText as it found it.
  b.v.SetVariable("LastText", "before the undo");
  b.commRec.actions.clear();

  // The journal holds two replacements of the same file; replaying the later one first and then
  // the earlier one restores the first backup, which is the original content.
  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "app/f.txt"), "original");
  EXPECT_EQ(b.undo.Count(), 0);
  EXPECT_TRUE(FolderIsEmpty(b.undoDir));
  EXPECT_EQ(b.LastText(), "before the undo");
  EXPECT_THAT(b.commRec.statuses, ::testing::Contains(kUndone));
  // The undo reports exactly two actions, in this order: the replay, then the removal of the
  // backups.
  EXPECT_THAT(b.commRec.actions, ::testing::ElementsAre("Deshaciendo actualización...",
                                                        "Eliminando los archivos de copia de "
                                                        "seguridad..."));
}

TEST(ScriptUndo, DeletedThenCopiedAnewIsRestored) {
  TScriptBench b;
  WriteFile(b.dir + "app/x.txt", "original");
  WriteFile(b.dir + "src/x.txt", "new");
  // The journal records a delete and then a new file; the replay removes the new copy first, so
  // the deleted file's backup can go back under the same name.
  RunForward(b, {"DELETE = <dir>app/x.txt", "COPY = <dir>src/x.txt <dir>app"});
  ASSERT_EQ(ReadFile(b.dir + "app/x.txt"), "new");

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "app/x.txt"), "original");
}

TEST(ScriptUndo, DeletedTreeIsRestored) {
  TScriptBench b;
  b.Files({{"app/a.tmp", "1"}, {"app/sub/c.tmp", "3"}, {"app/keep.txt", "k"}});
  RunForward(b, {"DELETE = <RECURSIVE> <dir>app/*.tmp"});
  // The recursive delete also removed sub once it held nothing; the undo must create the folder
  // again before restoring c.tmp into it.
  ASSERT_FALSE(Exists(b.dir + "app/sub"));

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "app/a.tmp"), "1");
  EXPECT_EQ(ReadFile(b.dir + "app/sub/c.tmp"), "3");
  EXPECT_EQ(ReadFile(b.dir + "app/keep.txt"), "k");
}

TEST(ScriptUndo, NewFilesAndTheirEmptiedFoldersAreRemoved) {
  TScriptBench b;
  b.Files({{"src/new.txt", "n"},
           {"src/a.txt", "new a"},
           {"app/A.txt", "other file, other case"},
           {"app/old.txt", "o"}});
  // The first copy creates app/added for two new files; the second adds a.txt, a new name, beside
  // A.txt, which differs only in case.
  RunForward(b, {"COPY = <dir>src/*.txt <dir>app/added", "COPY = <dir>src/a.txt <dir>app"});
  ASSERT_TRUE(Exists(b.dir + "app/added/new.txt"));

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/added"));
  EXPECT_FALSE(Exists(b.dir + "app/a.txt"));
  // Only the name the pack added goes: a name differing in case stays.
  EXPECT_EQ(ReadFile(b.dir + "app/A.txt"), "other file, other case");
  EXPECT_EQ(ReadFile(b.dir + "app/old.txt"), "o");
}

TEST(ScriptUndo, AnUndoInterruptedAfterAFolderWentRemovesTheFoldersAboveIt) {
  TScriptBench b;
  b.Files({{"src/new.txt", "n"}, {"app/old.txt", "o"}});
  RunForward(b, {"COPY = <dir>src/new.txt <dir>app/added/deep"});
  // The undo that was interrupted had removed the file and its folder, not
  // the folder above it, which the pack created too.
  fs::remove(b.dir + "app/added/deep/new.txt");
  // The file and the deepest folder are already gone, so the undo must tolerate the missing file
  // and still remove app/added, which the copy created too.
  fs::remove(b.dir + "app/added/deep");

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/added"));
  EXPECT_EQ(ReadFile(b.dir + "app/old.txt"), "o");
}

// With no journal entries the undo succeeds, removes stray backups, nested ones included, reports
// progress 100 and leaves LastText alone.
TEST(ScriptUndo, EmptyJournalSucceedsAndEmptiesTheUndoFolder) {
  TScriptBench b;
  WriteFile(b.undoDir + "left.bak", "x");
  WriteFile(b.undoDir + "deep/er.bak", "y");
  b.v.SetVariable("LastText", "kept");
  ASSERT_TRUE(b.runner.UndoCurrentUpdate());
  EXPECT_TRUE(FolderIsEmpty(b.undoDir));
  EXPECT_EQ(b.LastText(), "kept");
  EXPECT_EQ(b.commRec.progress.back(), 100);
}

TEST(ScriptUndo, MissingBackupFailsAndKeepsTheJournal) {
  TScriptBench b;
  b.Files({{"app/f.txt", "original"}, {"src/f.txt", "new"}, {"src/g.txt", "g"}});
  RunForward(b, {"COPY = <dir>src/f.txt <dir>app", "COPY = <dir>src/g.txt <dir>app"});
  ASSERT_EQ(b.undo.Count(), 2);
  // Only the backup of the first change is removed; the second copy added g.txt, which has nothing
  // to restore.
  fs::remove(b.undoDir + "f.txt");

  // The replay undoes g.txt first and then fails on f.txt; both entries stay in the journal and
  // the backup folder is kept.
  EXPECT_FALSE(b.runner.UndoCurrentUpdate());
  EXPECT_EQ(b.LastText(), kNotUndone + ("No se encuentra la copia de seguridad \"" + b.undoDir +
                                        "f.txt\" para restaurar \"" + b.dir + "app/f.txt\"."));
  EXPECT_EQ(b.commRec.statuses.back(), b.LastText());
  EXPECT_EQ(b.undo.Count(), 2);
  EXPECT_EQ(ReadFile(b.dir + "app/f.txt"), "new");  // nothing to put back
  EXPECT_FALSE(Exists(b.dir + "app/g.txt"));        // the later change was undone first
}

TEST(ScriptUndo, RunsWithCancelSwitchedOffAndGivesItBack) {
  TScriptBench b;
  WriteFile(b.dir + "app/f.txt", "original");
  WriteFile(b.dir + "src/f.txt", "new");
  RunForward(b, {"COPY = <dir>src/f.txt <dir>app"});
  // The cancel flag stays set throughout; cancelEnabled records cancel switched off for the replay
  // and then on again.
  b.commRec.cancelled = true;  // the user asked to cancel: the undo still runs
  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "app/f.txt"), "original");
  EXPECT_TRUE(b.commRec.cancelled);
  EXPECT_EQ(b.formRec.cancelEnabled, (std::vector<bool>{false, true}));
}

TEST(ScriptUndo, ExecuteUndoRunsOnlyDuringTheReplay) {
  TScriptBench b;
  WriteFileMode(b.dir + "mark.sh", "#!/bin/sh\necho ran >> \"$1\"\n", 0755);
  // Going forward, EXECUTEUNDO only journals the program; the program runs once, with its
  // argument, when the replay reaches that entry.
  RunForward(b, {"EXECUTEUNDO = <dir>mark.sh <dir>ran"});
  EXPECT_FALSE(Exists(b.dir + "ran"));
  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "ran"), "ran\n");
}

TEST(ScriptUndo, RaisedStepEndsTheReplayWithItsMessage) {
  TScriptBench b;
  // An entry with a single path is added straight to the journal, so the replay raises inside the
  // copy command.
  b.undo.Add("COPY", "\"only-one-path\"");
  b.commRec.cancelled = true;
  const std::string inner =
      "RunCopyCommand: Los parámetros del comando no son correctos (\"only-one-path\").";
  // The raised error is rethrown with "UndoCurrentUpdate: " in front, while LastText takes the
  // failure prefix with the inner message; cancel is switched back on and the entry is kept.
  EXPECT_THAT(
      [&] { b.runner.UndoCurrentUpdate(); },
      ::testing::ThrowsMessage<vx::EVxError>(::testing::StrEq("UndoCurrentUpdate: " + inner)));
  EXPECT_EQ(b.LastText(), kNotUndone + inner);
  EXPECT_TRUE(b.commRec.cancelled);
  EXPECT_EQ(b.formRec.cancelEnabled.back(), true);
  EXPECT_EQ(b.undo.Count(), 1);
}

// Names a Linux installation may hold that mean something in a script line:
// the undo puts them back as they were, never reading them as script text.
class ScriptUndoNames : public ::testing::TestWithParam<const char*> {};

// Every file and folder below root, with the content of each file.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Keys are relative to root, and folders appear as "<folder>", so a folder left over or
    // missing after the undo changes the map.
    const std::string path = entry.path().string().substr(root.size());
    tree[path] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  }
  return tree;
}

TEST_P(ScriptUndoNames, ReplacedDeletedAndAddedFilesAreUndoneExactly) {
  const std::string name = GetParam();
  TScriptBench b;
  b.Files({{"app/" + name, "original"},
           {"app/gone/" + name, "deleted"},
           {"src/" + name, "new"},
           {"add/" + name, "added"}});
  const std::map<std::string, std::string> before = Tree(b.dir + "app/");
  // The wildcards make the engine write each name into the journal itself; "gone" ends up empty
  // and is removed, and "added" is created by the third line.
  RunForward(b, {"COPY = <dir>src/* <dir>app", "DELETE = <dir>app/gone/*",
                 "COPY = <dir>add/* <dir>app/added"});
  ASSERT_EQ(ReadFile(b.dir + "app/" + name), "new");
  ASSERT_FALSE(Exists(b.dir + "app/gone"));
  ASSERT_EQ(ReadFile(b.dir + "app/added/" + name), "added");

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(Tree(b.dir + "app/"), before);
  EXPECT_TRUE(FolderIsEmpty(b.undoDir));
}

INSTANTIATE_TEST_SUITE_P(Names, ScriptUndoNames,
                         ::testing::Values("comilla\"dentro.txt", "comillas\" \"en medio.txt",
                                           "<RECURSIVE>opcion.txt", "<dir>variable.txt",
                                           "con  blancos .txt"));

TEST(ScriptUndo, VersionFileGetsItsOldLinesBackAsTheyWere) {
  TScriptBench b;
  // The old lines hold quotes, blanks and the text <exefile>; exefile is set as a variable, so the
  // undo must write the old content back as it was and not substitute the variable.
  const std::string old = "05.10 \"beta\"\r\n<exefile> \" \" 2024\r\n";
  WriteFile(b.dir + "prog.ver", old);
  b.v.SetVariable("exefile", b.dir + "prog.exe");
  RunForward(b, {"MODVER = 05.11 \"15/03/2024\""});
  ASSERT_EQ(ReadFile(b.dir + "prog.ver"), "05.11\r\n15/03/2024\r\n");

  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "prog.ver"), old);
}

}  // namespace
}  // namespace vxtest
