// The script commands on a real sandbox tree with a real file master: argument
// errors, COPY, DELETE, EXECUTE, EXECUTEUNDO, MODVER, REGISTRAR, the DataFlex
// commands' gate and the server-only lines of both working modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/VxScriptBench.h"
#include "support/VxTestPlatform.h"

namespace vxtest {
namespace {

using vx::EVxError;

// ---- argument errors ----

struct BadArgsCase {
  const char* line;
  // Passed as the third argument of Run, the same flag the EXECUTEUNDO test sets to make the
  // program actually run; setting it here shows that the argument check fails in that mode too.
  bool undo;
  // The exact text that the EVxError must carry. It is built with Bad so that the runner name and
  // the fixed Spanish text stay identical across all cases.
  std::string message;
};

class ScriptArguments : public ::testing::TestWithParam<BadArgsCase> {};

// Every bad line must throw rather than return -2, and must leave the undo journal empty. The
// arguments are therefore rejected before any journal entry is written.
TEST_P(ScriptArguments, RaiseWithTheRunnerName) {
  const BadArgsCase& c = GetParam();
  TScriptBench b;
  // StrEq compares the whole message, so a change to the runner name or the punctuation fails the
  // case; streaming c.line names the failing line in the report.
  EXPECT_THAT([&] { b.Run(c.line, nullptr, c.undo); },
              ::testing::ThrowsMessage<EVxError>(::testing::StrEq(c.message)))
      << c.line;
  EXPECT_EQ(b.undo.Count(), 0);
}

// The echoed part is the raw text after "= " as written, with quotes and options kept. For
// example, Bad("RunCopyCommand", "onlyone") gives "RunCopyCommand: Los parámetros del comando no
// son correctos (onlyone).".
std::string Bad(const std::string& runner, const std::string& args) {
  return runner + ": Los parámetros del comando no son correctos (" + args + ").";
}

// Options such as <RECURSIVE> or <NOWAIT> are not counted as paths, and an empty quoted token
// counts as a bad path. COPY needs exactly two paths and DELETE exactly one. A blank MODVER fails
// here because no version node is passed, while the MODVER cases further down accept it when a
// node is given. EXECUTEUNDO reports the shared RunExecuteCommand name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptArguments,
    ::testing::Values(
        BadArgsCase{"COPY = onlyone", false, Bad("RunCopyCommand", "onlyone")},
        BadArgsCase{"COPY = a b c", false, Bad("RunCopyCommand", "a b c")},
        BadArgsCase{"COPY =", false, Bad("RunCopyCommand", "")},
        BadArgsCase{"COPY = <RECURSIVE> a", false, Bad("RunCopyCommand", "<RECURSIVE> a")},
        BadArgsCase{"COPY = \"\" b", false, Bad("RunCopyCommand", "\"\" b")},
        BadArgsCase{"COPY = a \"\"", true, Bad("RunCopyCommand", "a \"\"")},
        BadArgsCase{"DELETE = a b", false, Bad("RunDeleteCommand", "a b")},
        BadArgsCase{"DELETE =", false, Bad("RunDeleteCommand", "")},
        BadArgsCase{"DELETE = \"\"", true, Bad("RunDeleteCommand", "\"\"")},
        BadArgsCase{"DELETE = <RECURSIVE> <REBOOT>", false,
                    Bad("RunDeleteCommand", "<RECURSIVE> <REBOOT>")},
        BadArgsCase{"REGISTRAR = a b", false, Bad("RunRegistrarCommand", "a b")},
        BadArgsCase{"REGISTRAR = \"\"", false, Bad("RunRegistrarCommand", "\"\"")},
        BadArgsCase{"EXECUTE =", false, Bad("RunExecuteCommand", "")},
        BadArgsCase{"EXECUTE = <NOWAIT>", false, Bad("RunExecuteCommand", "<NOWAIT>")},
        BadArgsCase{"EXECUTE = \"\" x", false, Bad("RunExecuteCommand", "\"\" x")},
        BadArgsCase{"EXECUTEUNDO =", true, Bad("RunExecuteCommand", "")},
        BadArgsCase{"MODVER =", false, Bad("RunModVerCommand", "")},
        BadArgsCase{"MODVER = a b c d", false, Bad("RunModVerCommand", "a b c d")},
        BadArgsCase{"MODVER = \"\" x", false, Bad("RunModVerCommand", "\"\" x")},
        // The unclosed quote keeps its token: two tokens, not one.
        BadArgsCase{"DELETE = a \"b c", false, Bad("RunDeleteCommand", "a \"b c")}));

TEST(ScriptDispatch, UnknownCommandFailsWithTheLine) {
  TScriptBench b;
  // An unknown command is not an argument error: it returns -2 and leaves its text, including the
  // whole line, in LastText instead of throwing.
  EXPECT_EQ(b.Run("FROB = x y"), -2);
  EXPECT_EQ(b.LastText(), "Comando de script desconocido (FROB = x y).");
  // A line starting with ";" and a line without "=" both return 1 without being looked up as a
  // command.
  EXPECT_EQ(b.Run("; FROB = x y"), 1);
  EXPECT_EQ(b.Run("FROB x y"), 1);
}

// ---- COPY ----

struct CopyCase {
  const char* name;
  const char* line;
  int result;
  // Only the listed paths are checked, so other files the copy creates, such as "dst/my file.txt",
  // may exist without failing the case.
  std::map<std::string, std::string> files;  // relative path -> content after the run
  std::vector<std::string> absent;           // relative paths that must not exist
  // A COPY word means the journal will restore a backup over an overwritten target, and a DELETE
  // word means it will remove a newly created file.
  std::vector<std::string> journal;          // journal command words, in order
  // The value b.reboot must hold after the run; only the <REBOOT> option sets it.
  bool reboot;
};

class ScriptCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ScriptCopy, CopiesWithBackupAndJournal) {
  const CopyCase& c = GetParam();
  TScriptBench b;
  // The tree holds a non-matching .log file, a name with a blank, two levels of subfolders, and an
  // existing dst/a.txt with old content. Together they exercise mask filtering, quoting, recursion
  // and the backup of an overwritten target.
  b.Files({{"src/a.txt", "A"},
           {"src/b.txt", "B"},
           {"src/c.log", "C"},
           {"src/my file.txt", "M"},
           {"src/sub/d.txt", "D"},
           {"src/sub/deep/e.txt", "E"},
           {"dst/a.txt", "oldA"}});

  EXPECT_EQ(b.Run(c.line), c.result) << b.LastText();
  for (const auto& [path, content] : c.files) EXPECT_EQ(ReadFile(b.dir + path), content) << path;
  for (const std::string& path : c.absent) EXPECT_FALSE(Exists(b.dir + path)) << path;
  std::vector<std::string> words;
  // Only the command word of each journal entry is compared, in journal order; full entry texts
  // are checked in the CHECKVERSION and DELETE tests.
  for (int i = 0; i < b.undo.Count(); ++i) words.push_back(b.undo.GetCommand(i));
  EXPECT_EQ(words, c.journal);
  EXPECT_EQ(b.reboot, c.reboot);
}

const std::map<std::string, std::string> kTxt{{"dst/a.txt", "A"}, {"dst/b.txt", "B"}};
const std::map<std::string, std::string> kTxtDeep{
    {"dst/a.txt", "A"}, {"dst/b.txt", "B"}, {"dst/sub/d.txt", "D"}, {"dst/sub/deep/e.txt", "E"}};
// Traced for the "*.txt" mask: a.txt overwrites dst/a.txt and gives COPY, then b.txt and "my
// file.txt" are new and give one DELETE each. That is three entries.
const std::vector<std::string> kCopyThenNew{"COPY", "DELETE", "DELETE"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptCopy,
    ::testing::Values(CopyCase{"Mask",
                               "COPY = <dir>src/*.txt <dir>dst",
                               1,
                               kTxt,
                               {"dst/c.log", "dst/sub"},
                               kCopyThenNew,
                               false},
                      CopyCase{"MaskCaseAndTrailingSlash",
                               "copy = <dir>src/*.TXT <dir>dst/",
                               1,
                               kTxt,
                               {"dst/c.log"},
                               kCopyThenNew,
                               false},
                      CopyCase{"Recursive",
                               "COPY = <RECURSIVE> <dir>src/*.txt <dir>dst",
                               1,
                               kTxtDeep,
                               {"dst/c.log"},
                               {"COPY", "DELETE", "DELETE", "DELETE", "DELETE"},
                               false},
                      CopyCase{"OptionInsideThePathToken",
                               "COPY = <RECURSIVE><dir>src/*.txt <dir>dst",
                               1,
                               kTxtDeep,
                               {},
                               {"COPY", "DELETE", "DELETE", "DELETE", "DELETE"},
                               false},
                      CopyCase{"NoOverwrite",
                               "COPY = <NOOVERWRITE> <dir>src/?.txt <dir>dst",
                               1,
                               {{"dst/a.txt", "oldA"}, {"dst/b.txt", "B"}},
                               {},
                               {"DELETE"},
                               false},
                      CopyCase{"QuotedPathsWithBlanks",
                               "COPY = \"<dir>src/my file.txt\" \"<dir>dst 2\"",
                               1,
                               {{"dst 2/my file.txt", "M"}},
                               {},
                               {"DELETE"},
                               false},
                      CopyCase{"WindowsFormOfThePath",
                               "COPY = C:<dir>src\\b.txt <dir>dst\\x",
                               1,
                               {{"dst/x/b.txt", "B"}},
                               {},
                               {"DELETE"},
                               false},
                      CopyCase{"MaskMatchingNothingCreatesNothing",
                               "COPY = <dir>src/*.zzz <dir>newdst",
                               1,
                               {},
                               {"newdst"},
                               {},
                               false},
                      CopyCase{"RebootOption",
                               "COPY = <REBOOT> <dir>src/b.txt <dir>dst",
                               1,
                               {{"dst/b.txt", "B"}},
                               {},
                               {"DELETE"},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// When the source folder does not exist, the destination is still created, nested folders
// included, and nothing is journaled. When the source exists but nothing matches, as in
// MaskMatchingNothingCreatesNothing, no destination is made.
TEST(ScriptCopy, MissingSourceFolderCreatesTheDestination) {
  TScriptBench b;
  EXPECT_EQ(b.Run("COPY = <dir>nosuch/*.txt <dir>made/deeper"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(b.dir + "made/deeper"));
  EXPECT_EQ(b.undo.Count(), 0);
}

TEST(ScriptCopy, FailingSubfolderStopsTheCopy) {
  TScriptBench b;
  // A regular file at dst/sub makes creating the destination subfolder fail during the recursive
  // copy.
  b.Files({{"src/a.txt", "A"},
           {"src/sub/d.txt", "D"},
           {"src/z.txt", "Z"},
           {"dst/sub", "a file where the folder should go"}});
  EXPECT_EQ(b.Run("COPY = <RECURSIVE> <dir>src/*.txt <dir>dst"), -2);
  EXPECT_EQ(b.LastText(), "No se puede crear la carpeta de destino.");
  // The results fit entries being handled in name order: a.txt before sub, and z.txt after it.
  // Files copied before the failure stay in place.
  EXPECT_EQ(ReadFile(b.dir + "dst/a.txt"), "A");
  EXPECT_FALSE(Exists(b.dir + "dst/z.txt"));  // after the failing folder: not tried
}

TEST(ScriptCopy, CheckVersionKeepsNewerTargets) {
  TScriptBench b;
  TestPlatform platform;  // file versions from its table
  // The scope installs the test platform for as long as it lives, so version lookups during Run
  // read platform.versions, keyed by full path.
  vx::TVxPlatformScope scope(&platform);
  b.Files({{"src/low.bin", "new low"},
           {"src/high.bin", "new high"},
           {"dst/low.bin", "old low"},
           {"dst/high.bin", "old high"}});
  platform.versions[b.dir + "src/low.bin"] = "1.2.0.9";
  platform.versions[b.dir + "dst/low.bin"] = "1.2.1.0";
  platform.versions[b.dir + "src/high.bin"] = "1.3.0.0";
  platform.versions[b.dir + "dst/high.bin"] = "1.2.1.0";

  EXPECT_EQ(b.Run("COPY = <CHECKVERSION> <dir>src/low.bin <dir>dst"), 1);
  EXPECT_EQ(b.LastText(), "No se copia porque la versión a copiar es inferior.");
  EXPECT_EQ(ReadFile(b.dir + "dst/low.bin"), "old low");
  EXPECT_EQ(b.undo.Count(), 0);

  EXPECT_EQ(b.Run("COPY = <CHECKVERSION> <dir>src/high.bin <dir>dst"), 1);
  EXPECT_EQ(ReadFile(b.dir + "dst/high.bin"), "new high");
  EXPECT_EQ(b.Journal(), std::vector<std::string>{"COPY \"" + b.undoDir + "high.bin\" \"" + b.dir +
                                                  "dst/high.bin\""});
}

TEST(ScriptCopy, ShowsItsActionOnTheWindow) {
  TScriptBench b;
  WriteFile(b.dir + "src/a.txt", "A");
  ASSERT_EQ(b.Run("COPY = <dir>src/a.txt <dir>dst"), 1);
  // commRec records the action texts the command reports; one COPY line reports exactly one
  // action.
  EXPECT_THAT(b.commRec.actions, ::testing::ElementsAre("Copiando archivos nuevos y realizando "
                                                        "copias de seguridad..."));
}

// ---- DELETE ----

TEST(ScriptDelete, MaskDeletesMatchingFilesWithBackups) {
  TScriptBench b;
  // b.TMP is there to show that the mask matches case-insensitively, and the file in sub shows
  // that a plain mask stays in its own folder.
  b.Files({{"app/a.tmp", "1"}, {"app/b.TMP", "2"}, {"app/keep.txt", "k"}, {"app/sub/c.tmp", "3"}});
  ASSERT_EQ(b.Run("DELETE = <dir>app/*.tmp"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/a.tmp"));
  EXPECT_FALSE(Exists(b.dir + "app/b.TMP"));
  EXPECT_TRUE(Exists(b.dir + "app/keep.txt"));
  EXPECT_TRUE(Exists(b.dir + "app/sub/c.tmp"));  // not recursive
  // Each deleted file is first saved under undoDir with its bare file name and journaled as a COPY
  // back to its full path. Undoing the update therefore restores it, as the backup content read on
  // the next line confirms.
  EXPECT_EQ(b.Journal(), (std::vector<std::string>{
                             "COPY \"" + b.undoDir + "a.tmp\" \"" + b.dir + "app/a.tmp\"",
                             "COPY \"" + b.undoDir + "b.TMP\" \"" + b.dir + "app/b.TMP\""}));
  EXPECT_EQ(ReadFile(b.undoDir + "a.tmp"), "1");
  EXPECT_THAT(b.commRec.actions, ::testing::ElementsAre("Eliminando archivos antiguos..."));
  // Progress reported through commRec ends at 100 once the deletions are done.
  EXPECT_EQ(b.commRec.progress.back(), 100);
}

TEST(ScriptDelete, RecursiveDeletesSubfoldersAndEmptiedFolders) {
  TScriptBench b;
  b.Files({{"app/a.tmp", "1"}, {"app/keep.txt", "k"}, {"app/sub/c.tmp", "3"}, {"gone/x.dat", "x"}});
  // The recursive delete removes app/sub/c.tmp and then the emptied sub folder. keep.txt keeps app
  // alive, and the journal holds one entry per deleted file: 2.
  ASSERT_EQ(b.Run("DELETE = <RECURSIVE> <dir>app/*.tmp"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "app/sub"));
  EXPECT_TRUE(Exists(b.dir + "app/keep.txt"));
  EXPECT_EQ(b.undo.Count(), 2);
  // Even without <RECURSIVE>, deleting every file in gone leaves it empty, and the folder itself
  // is removed.
  ASSERT_EQ(b.Run("DELETE = <dir>gone/*"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "gone"));
}

// ---- server-only lines ----

TEST(ScriptServerOnly, NormalModeSkipsThemWhenTheServerSideIsNotUpdated) {
  TScriptBench b;
  WriteFile(b.dir + "app/x.txt", "x");
  // In normal mode the serverSide flag alone decides whether SERVERONLY lines run; a skipped line
  // still returns 1.
  b.serverSide = false;
  EXPECT_EQ(b.Run("Delete (serveronly) = <dir>app/x.txt"), 1);
  EXPECT_TRUE(Exists(b.dir + "app/x.txt"));
  b.serverSide = true;
  // The tag is matched case-insensitively, and the blanks around the tag and "=" are optional.
  EXPECT_EQ(b.Run("DELETE(ServerOnly)=<dir>app/x.txt"), 1);
  EXPECT_FALSE(Exists(b.dir + "app/x.txt"));
}

TEST(ScriptServerOnly, SimpleModeJudgesByFoldersAndStopsOnAnOpenProgram) {
  TScriptBench b;
  b.simple = true;
  // Simple mode ignores serverSide and compares the folder variables named after node.AppCode,
  // here ABServerDir and ABClientDir.
  b.serverSide = false;  // not asked in the simple modes
  vx::TVxVersionNode node;
  node.AppCode = "AB";
  WriteFile(b.dir + "app/x.txt", "x");
  WriteFile(b.dir + "app/prog.lck", "");
  b.v.SetVariable("ABServerDir", b.dir + "app/");
  b.v.SetVariable("ABClientDir", b.dir + "client/");
  std::filesystem::create_directories(b.dir + "client");
  // With the server and client folders different, the server-only line is skipped and returns 1.
  EXPECT_EQ(b.Run("DELETE(SERVERONLY) = <dir>app/x.txt", &node), 1);
  EXPECT_TRUE(Exists(b.dir + "app/x.txt"));  // server elsewhere: skipped

  // With equal folders the line runs, but it first checks the program lock named by ABSemaforo.
  b.v.SetVariable("ABClientDir", b.dir + "app/");
  b.v.SetVariable("ABSemaforo", b.dir + "app/prog.lck");
  {
    // The lock is held only inside this block, so the same line fails with -2 here and succeeds
    // after the block ends.
    auto held = vx::Platform().HoldProgramLock(b.dir + "app/prog.lck");
    ASSERT_TRUE(held);
    EXPECT_EQ(b.Run("DELETE(SERVERONLY) = <dir>app/x.txt", &node), -2);
    EXPECT_EQ(b.LastText(),
              "La actualización no puede continuar, hay un programa abierto. Ciérrelo y vuelva "
              "a iniciar la actualización.");
    EXPECT_TRUE(Exists(b.dir + "app/x.txt"));
    // Lines that are not server-only do not look at the lock.
    EXPECT_EQ(b.Run("COPY = <dir>app/x.txt <dir>client", &node), 1);
  }
  EXPECT_EQ(b.Run("DELETE(SERVERONLY) = <dir>app/x.txt", &node), 1);
  EXPECT_FALSE(Exists(b.dir + "app/x.txt"));
}

// ---- DataFlex commands ----

TEST(ScriptDataFlex, RunOnlyForAProgramWithARelatedOne) {
  TScriptBench b;
  vx::TVxVersionNode node;
  node.AppCode = "AB";
  // Without an AB_RELCODE variable these lines return 1.
  EXPECT_EQ(b.Run("VDF5KEY = key ws.ws", &node), 1);
  EXPECT_EQ(b.Run("VDF5ICONS = x", &node), 1);
  // Once AB_RELCODE is set for the node's AppCode, both DataFlex lines fail with the
  // unknown-command text.
  b.v.SetVariable("AB_RELCODE", "CD");
  EXPECT_EQ(b.Run("VDF5KEY = key ws.ws", &node), -2);
  EXPECT_EQ(b.LastText(), "Comando de script desconocido (VDF5KEY = key ws.ws).");
  EXPECT_EQ(b.Run("VDF5ICONS = x", &node), -2);
}

// ---- EXECUTE and EXECUTEUNDO ----

TEST(ScriptExecute, WaitsForTheProgramAndPassesQuotedParameters) {
  TScriptBench b;
  // The script sleeps for 0.3 s before writing, so finding its output right after Run returns
  // shows that Run waited for the program.
  WriteFileMode(b.dir + "run.sh", "#!/bin/sh\nsleep 0.3\necho \"$2\" > \"$1\"\n", 0755);
  // The quotes keep "out file.txt" as one argument, and <REBOOT> is taken as an option rather than
  // passed on. The script therefore sees $1 as the file and $2 as "hello".
  ASSERT_EQ(b.Run("EXECUTE = <dir>run.sh \"<dir>out file.txt\" <REBOOT> hello"), 1) << b.LastText();
  EXPECT_EQ(ReadFile(b.dir + "out file.txt"), "hello\n");  // written before the return
  EXPECT_TRUE(b.reboot);
  EXPECT_THAT(b.commRec.actions,
              ::testing::ElementsAre("Ejecutando programa de actualización interno..."));
  EXPECT_EQ(b.commRec.statuses.back(), "Ejecutado.");
  // EXECUTE writes no journal entry; the program's effects cannot be undone through the journal.
  EXPECT_EQ(b.undo.Count(), 0);
}

TEST(ScriptExecute, NoWaitReturnsWhileTheProgramRuns) {
  TScriptBench b;
  // The program waits (bounded) for a file that the test writes only after
  // the command has returned.
  WriteFileMode(b.dir + "wait.sh",
                "#!/bin/sh\ni=0\nwhile [ ! -f \"$1\" ] && [ $i -lt 400 ]; do sleep 0.05; "
                "i=$((i+1)); done\necho done > \"$2\"\n",
                0755);
  // The script waits up to 400 × 0.05 s = 20 s for "go". "done" cannot exist before the test
  // writes "go", so its absence proves Run returned without waiting.
  ASSERT_EQ(b.Run("EXECUTE = <NOWAIT> <dir>wait.sh <dir>go <dir>done"), 1) << b.LastText();
  EXPECT_FALSE(Exists(b.dir + "done"));
  WriteFile(b.dir + "go", "");
  // The test polls for the same 20 s bound (400 × 50 ms) before reading the result.
  for (int i = 0; i < 400 && !Exists(b.dir + "done"); ++i) vx::Platform().Sleep(50);
  EXPECT_EQ(ReadFile(b.dir + "done"), "done\n");
}

TEST(ScriptExecute, ProgramThatCannotStartFails) {
  TScriptBench b;
  // A program that cannot start returns -2 with a message instead of throwing, unlike the argument
  // errors above.
  EXPECT_EQ(b.Run("EXECUTE = <dir>missing.sh"), -2);
  EXPECT_EQ(b.LastText(), "Error al ejecutar programa interno de actualización.");
}

TEST(ScriptExecute, ExecuteUndoForwardOnlyJournals) {
  TScriptBench b;
  WriteFileMode(b.dir + "mark.sh", "#!/bin/sh\necho ran > \"$1\"\n", 0755);
  // Running forward, EXECUTEUNDO only journals the line, with its arguments kept unexpanded
  // ("<dir>" stays literal); the program does not run.
  ASSERT_EQ(b.Run("ExecuteUndo = <dir>mark.sh <dir>ran"), 1);
  EXPECT_FALSE(Exists(b.dir + "ran"));
  EXPECT_EQ(b.Journal(), std::vector<std::string>{"EXECUTEUNDO <dir>mark.sh <dir>ran"});
  // With the third argument of Run set to true, the same line runs the program.
  ASSERT_EQ(b.Run("EXECUTEUNDO = <dir>mark.sh <dir>ran", nullptr, true), 1);
  EXPECT_EQ(ReadFile(b.dir + "ran"), "ran\n");
}

// ---- REGISTRAR ----

// Builds a small library for the registration tests ("" when it cannot be built).
std::string BuildLibrary(const std::string& dir, const std::string& name,
                         const std::string& source) {
  // The source is written next to the output so that the compiler reads it from the bench folder.
  WriteFile(dir + name + ".c", source);
  const RunResult r =
      RunProgram("/usr/bin/cc", {"-shared", "-fPIC", "-o", dir + name, dir + name + ".c"});
  // Any non-zero compiler exit yields "", which the caller treats as a build failure.
  return r.exitCode == 0 ? dir + name : "";
}

TEST(ScriptRegistrar, RegistersThroughTheFileMaster) {
  TScriptBench b;
  // The component tests need a real shared library, so without a compiler the test is skipped
  // instead of failing.
  if (!Exists("/usr/bin/cc")) GTEST_SKIP() << "no C compiler to build a component";
  const std::string good =
      BuildLibrary(b.dir, "good.ocx", "int DllRegisterServer(void) { return 0; }\n");
  const std::string refused =
      BuildLibrary(b.dir, "refused.dll", "int DllRegisterServer(void) { return 1; }\n");
  const std::string plain = BuildLibrary(b.dir, "plain.dll", "int Other(void) { return 0; }\n");
  // One library exports DllRegisterServer returning 0, one returns 1, and one lacks the export;
  // text.dll is not a library at all.
  ASSERT_FALSE(good.empty() || refused.empty() || plain.empty());
  WriteFile(b.dir + "text.dll", "not a library");

  EXPECT_EQ(b.Run("REGISTRAR = <dir>good.ocx"), 1) << b.LastText();
  EXPECT_EQ(b.commRec.progress.back(), 100);
  EXPECT_EQ(b.Run("REGISTRAR = \"<dir>refused.dll\""), -2);
  // A registration that returns non-zero fails with only the bare file name in quotes, and a file
  // that cannot be loaded gets the same message.
  EXPECT_EQ(b.LastText(), "No se ha podido registrar el componente \"refused.dll\".");
  EXPECT_EQ(b.Run("REGISTRAR = <dir>text.dll"), -2);
  EXPECT_EQ(b.LastText(), "No se ha podido registrar el componente \"text.dll\".");
  EXPECT_EQ(b.Run("REGISTRAR = <dir>plain.dll"), -2);
  // A loadable library without DllRegisterServer gets its own message. None of the four runs
  // writes a journal entry.
  EXPECT_EQ(b.LastText(), "El archivo no es registrable.");
  EXPECT_EQ(b.undo.Count(), 0);
}

// ---- MODVER ----

struct ModVerCase {
  const char* name;
  const char* line;
  // The value may contain "<dir>"; the empty string means the variable is left unset.
  const char* verfile;  // value of the variable verfile ("" none)
  // When true, node is passed to Run, giving version 05.12 and this case's releaseDate.
  bool withNode;
  const char* releaseDate;
  // Only this file may differ after the run; every other .ver file must keep its original text.
  const char* changed;  // file that must change (relative)
  const char* content;  // its content afterwards
};

class ScriptModVer : public ::testing::TestWithParam<ModVerCase> {};

TEST_P(ScriptModVer, WritesTheVersionFileAndUndoesIt) {
  const ModVerCase& c = GetParam();
  TScriptBench b;
  // prog.ver holds a version and a date. The other two files give different targets whose changes
  // the test can tell apart.
  const std::map<std::string, std::string> original{{"prog.ver", "05.10\r\n01/01/2024\r\n"},
                                                    {"conf.ver", "04.00\r\n"},
                                                    {"other.ver", "03.00\r\n02/02/2022\r\n"}};
  for (const auto& [name, text] : original) WriteFile(b.dir + name, text);
  // The default version file follows exefile: prog.exe leads to prog.ver, as the expected files
  // and the missing-file message show.
  b.v.SetVariable("exefile", b.dir + "prog.exe");
  if (*c.verfile) b.v.SetVariable("verfile", c.verfile);
  vx::TVxVersionNode node;
  node.Version = "05.12";
  node.ReleaseDate = c.releaseDate;

  ASSERT_EQ(b.Run(c.line, c.withNode ? &node : nullptr), 1) << b.LastText();
  for (const auto& [name, text] : original)
    EXPECT_EQ(ReadFile(b.dir + name), name == c.changed ? c.content : text) << name;
  ASSERT_EQ(b.undo.Count(), 1);
  EXPECT_EQ(b.undo.GetCommand(0), "MODVER");

  // Undoing the update restores every file to its original text, so the single MODVER entry must
  // hold the rewritten file's old content.
  ASSERT_TRUE(b.runner.UndoCurrentUpdate()) << b.LastText();
  for (const auto& [name, text] : original) EXPECT_EQ(ReadFile(b.dir + name), text) << name;
}

// The file is rewritten from scratch with CRLF lines: the version, then the date only when one is
// given. So VersionOnly drops the old 01/01/2024. A blank line with a node uses the node's version
// and date, with blanks in the date kept. A set verfile replaces prog.ver unless a third argument
// names the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptModVer,
    ::testing::Values(
        ModVerCase{"VersionOnly", "MODVER = 05.11", "", false, "", "prog.ver", "05.11\r\n"},
        ModVerCase{"VersionAndDate", "MODVER = 05.11 \"15/03/2024\"", "", false, "", "prog.ver",
                   "05.11\r\n15/03/2024\r\n"},
        ModVerCase{"ExplicitFile", "MODVER = 05.11 x <dir>other.ver", "", false, "", "other.ver",
                   "05.11\r\nx\r\n"},
        ModVerCase{"BlankTakesTheNode", "MODVER =", "", true, "15/03/2024", "prog.ver",
                   "05.12\r\n15/03/2024\r\n"},
        ModVerCase{"DateWithBlanks", "MODVER =", "", true, "15 de marzo de 2024", "prog.ver",
                   "05.12\r\n15 de marzo de 2024\r\n"},
        ModVerCase{"NodeWithoutDate", "MODVER =", "", true, "", "prog.ver", "05.12\r\n"},
        ModVerCase{"BlankGoesToVerfile", "MODVER =", "<dir>conf.ver", true, "15/03/2024",
                   "conf.ver", "05.12\r\n15/03/2024\r\n"},
        // One explicit argument: the configured file is the file, not line 2.
        ModVerCase{"OneArgumentWithVerfile", "MODVER = 05.11", "<dir>conf.ver", true, "",
                   "conf.ver", "05.11\r\n"},
        ModVerCase{"TwoArgumentsWithVerfile", "MODVER = 05.11 d", "<dir>conf.ver", true, "",
                   "conf.ver", "05.11\r\nd\r\n"},
        // Three explicit arguments name their own file.
        ModVerCase{"ThreeArgumentsWithVerfile", "MODVER = 05.11 d <dir>other.ver", "<dir>conf.ver",
                   true, "", "other.ver", "05.11\r\nd\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptModVer, MissingVersionFileFails) {
  TScriptBench b;
  b.v.SetVariable("exefile", b.dir + "prog.exe");
  // A missing version file returns -2 naming the full path derived from exefile. The file is not
  // created and nothing is journaled.
  EXPECT_EQ(b.Run("MODVER = 05.11"), -2);
  EXPECT_EQ(b.LastText(), "No se encuentra el archivo de versión \"" + b.dir + "prog.ver\".");
  EXPECT_FALSE(Exists(b.dir + "prog.ver"));
  EXPECT_EQ(b.undo.Count(), 0);
}

}  // namespace
}  // namespace vxtest
