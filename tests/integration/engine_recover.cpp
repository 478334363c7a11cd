// The start of a run after an interrupted one: the journal left in the undo
// folder is undone (or, when the pack was complete, finished) before anything
// else, and a journal that cannot be completed stops the run with the file
// named, keeping the journal and every backup.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/uVxDiskJournal.h"
#include "support/VxEngineRun.h"

using namespace vx;
using namespace vxtest;
namespace fs = std::filesystem;

namespace {

const char* const kPassword = "Prueba-Clave.Crash_09";

// An installation at 05.10 that a run killed half way through the pack 05.11
// left behind: the program replaced (its backup in the undo folder), a file
// added, the version file rewritten, and the journal of all three on disk.
struct Interrupted : InstalledRun {
  std::string undo = client + "UpdateUndo/";
  std::string journalPath = undo + TVxDiskJournal::kFileName;

  Interrupted() : InstalledRun("05.10", "05.10", kPassword) {
    engine.ValidatorMaster()->SetVariable("Connection", "[LOCAL]");
    fs::create_directories(undo);
    WriteFile(undo + "prog", ReadFile(server + "prog"));  // the old program, saved
    TVxDiskJournal journal(journalPath);
    journal.Begin("NM 05.11 servidor");
    journal.Add(kJournalCopy, JournalCopyParams(undo + "prog", server + "prog"));
    journal.Add(kJournalDelete, JournalDeleteParams(server + "nuevo.txt"));
    journal.Add(kJournalModVer, JournalModVerParams("05.10", "01/01/2025", server + "version.txt"));
    if (!journal.Sync()) throw std::runtime_error("journal not written");
    WriteFile(server + "prog", "programa 05.11");
    WriteFile(server + "nuevo.txt", "nuevo en 05.11");
    WriteFile(server + "version.txt", "05.11\r\n15/01/2025\r\n");
  }
};

TEST(EngineRecoverTest, AnUnfinishedPackIsUndoneBeforeAnythingElse) {
  Interrupted run;
  const std::string oldProgram = ReadFile(run.undo + "prog");
  // No pack is found afterwards: the user is asked and cancels.
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled) << run.engine.V("LastText");
  EXPECT_EQ(ReadFile(run.server + "prog"), oldProgram);
  EXPECT_FALSE(Exists(run.server + "nuevo.txt"));
  EXPECT_EQ(ReadFile(run.server + "version.txt"), "05.10\r\n01/01/2025\r\n");
  EXPECT_TRUE(fs::is_empty(run.undo));  // backups and journal gone
  const std::string log = run.Log();
  EXPECT_NE(log.find("Actualización interrumpida encontrada (NM 05.11 servidor)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Se ha deshecho la actualización 05.11, que quedó interrumpida: el programa "
                     "está como antes de ella."),
            std::string::npos)
      << log;
}

TEST(EngineRecoverTest, ACompletePackIsFinishedNotUndone) {
  Interrupted run;
  {
    TVxDiskJournal journal(run.journalPath);
    ASSERT_TRUE(journal.Load());
    ASSERT_TRUE(journal.Commit());
  }
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled) << run.engine.V("LastText");
  EXPECT_EQ(ReadFile(run.server + "prog"), "programa 05.11");
  EXPECT_EQ(ReadFile(run.server + "nuevo.txt"), "nuevo en 05.11");
  EXPECT_EQ(ReadFile(run.server + "version.txt"), "05.11\r\n15/01/2025\r\n");
  EXPECT_TRUE(fs::is_empty(run.undo));
  EXPECT_NE(run.Log().find("estaba completa; se han eliminado sus copias de seguridad."),
            std::string::npos);
  // The client is at the pack's version: the pack is not looked for again.
  EXPECT_EQ(run.engine.V("ClientVer"), "05.11");
  EXPECT_EQ(run.engine.V("ServerVer"), "05.11");  // the pack updated the server side too
}

TEST(EngineRecoverTest, AJournalThatCannotBeCompletedStopsTheRunAndKeepsEverything) {
  Interrupted run;
  // A second file was replaced earlier in the pack, and its backup is gone.
  {
    TVxDiskJournal journal(run.journalPath);
    ASSERT_TRUE(journal.Load());
    journal.Add(kJournalDelete, JournalDeleteParams(run.server + "otro.txt"));
  }
  // The first entry's backup disappears (someone cleaned the folder by hand).
  const std::string lost = run.undo + "prog";
  fs::remove(lost);
  WriteFile(run.server + "otro.txt", "otro");
  EXPECT_EQ(run.engine.RunProcess(), rcError);
  const std::string text = run.engine.V("LastText");
  EXPECT_NE(text.find("No se encuentra la copia de seguridad \"" + lost + "\""), std::string::npos)
      << text;
  // What could be undone was; the journal stays for the next try, and no
  // pack was looked for.
  EXPECT_TRUE(Exists(run.journalPath));
  EXPECT_FALSE(Exists(run.server + "otro.txt"));
  EXPECT_EQ(run.Questions(), 0);
  // The next start resumes where this one stopped once the backup is back:
  // the entries already undone are not run again.
  WriteFile(lost, "programa 05.10 devuelto");
  WriteFile(run.server + "otro.txt", "otro, vuelto a poner");
  EXPECT_EQ(run.engine.RecoverInterruptedUpdate(), 1) << run.engine.V("LastText");
  EXPECT_EQ(ReadFile(run.server + "prog"), "programa 05.10 devuelto");
  EXPECT_EQ(ReadFile(run.server + "otro.txt"), "otro, vuelto a poner");
  EXPECT_TRUE(fs::is_empty(run.undo));
}

TEST(EngineRecoverTest, AnUndoProgramInThePacksWorkingFolderRunsAtTheNextStart) {
  Interrupted run;
  // The pack's working folder survived the kill; the next start does not know
  // it but from the journal.
  const std::string work = MakeTempDir("trabajo");
  WriteFileMode(work + "deshacer.sh", "#!/bin/sh\necho deshecho > \"$1\"\n", 0755);
  {
    TVxDiskJournal journal(run.journalPath);
    ASSERT_TRUE(journal.Load());
    journal.AddVariable("UpdateTempPath", work);
    journal.Add(kJournalExecuteUndo, "<UpdateTempPath>deshacer.sh " + run.root + "marca");
  }
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled) << run.engine.V("LastText");
  EXPECT_EQ(ReadFile(run.root + "marca"), "deshecho\n");
  EXPECT_FALSE(Exists(run.server + "nuevo.txt"));
  EXPECT_TRUE(fs::is_empty(run.undo));
}

TEST(EngineRecoverTest, AJournalWithoutItsFirstRecordIsDiscarded) {
  Interrupted run;
  WriteFile(run.journalPath, "0badc0de JOURN");  // the run died writing its first record
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
  EXPECT_FALSE(Exists(run.journalPath));
}

}  // namespace
