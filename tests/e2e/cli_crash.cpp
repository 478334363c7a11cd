// setup-cli killed outright (SIGKILL: no handler runs, as after a power cut
// or the out-of-memory killer) at many moments of a pack that replaces, adds
// and deletes a few hundred files, one of them large, and then run again with
// the same command: the program ends exactly as the pack leaves it (every
// byte, every mode, nothing half written, no backup or journal left), or, for
// a pack that fails, exactly as it was; and the second run says what it found.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "support/VxChecks.h"
#include "support/VxCliRun.h"
#include "support/VxInstallation.h"
#include "support/VxTinyFs.h"

using namespace vxtest;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kPassword = "E2e-Crash-Pass-00019";
const int kKilled = 128 + SIGKILL;

// Where the files live, in the installation and in the packs.
std::string DataFile(int i) {
  return "datos/d" + std::to_string(i / 60) + "/f" + std::to_string(i) + ".dat";
}
std::string AddedFile(int i) {
  return "nuevos/n" + std::to_string(i % 4) + "/a" + std::to_string(i) + ".txt";
}

// The program at 05.10 as the crash tests find it: the files of
// WriteInstalledProgram, a program with its execute bits, 240 data files of
// several modes, a large file, a folder of old files and a program that the
// failing pack runs when it is undone (it leaves a mark beside the
// installation, then takes a while).
struct CliCrash : CliInstalled {
  CliCrash() : CliInstalled("clicrash", kPassword) {
    WriteFileMode(server + "bin/herramienta.sh", "#!/bin/sh\necho 05.10\n", 0755);
    WriteFileMode(server + "deshacer.sh", "#!/bin/sh\n: >> \"${0%/*}/../deshaciendo\"\nsleep 0.3\n",
                  0755);
    for (int i = 0; i < 240; ++i)
      WriteFileMode(client + DataFile(i), "dato " + std::to_string(i) + " de la 05.10\n",
                    i % 3 ? 0644 : 0600);
    WriteFileMode(client + "grande.bin", Incompressible(3 << 20, 10), 0640);
    for (int i = 0; i < 20; ++i) WriteFile(client + "viejo/v" + std::to_string(i) + ".txt", "v");
    for (int i = 0; i < 10; ++i) WriteFile(client + "viejo/sub/s" + std::to_string(i), "s");
    WriteFile(client + "conservar.txt", "no lo toca ningún paquete");
  }
  std::string UndoFolder() const { return client + "UpdateUndo/"; }
  std::string Journal() const { return UndoFolder() + "undo.journal"; }
  std::string UndoMark() const { return root + "deshaciendo"; }
  std::vector<std::string> Command(const std::string& source) const {
    return Args("[LOCAL]", {"--source=" + source, "--no-copy"});
  }
  // Puts pack 05.11 into folder, unless it is there already.
  void PutPack(const std::string& folder, bool failing) const;
};

// The files of pack 05.11: it replaces both sides' programs, 200 of the data
// files and the large file, adds 80 files in new folders, deletes the folder
// of old files and 40 data files, and writes the version file; the failing
// one runs a missing program at its end, after every change, and has an undo
// program between the copies of the server and the client side.
TPackFiles CrashPackFiles(bool failing) {
  std::vector<std::string> script = {
      "Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
      "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>",
      "Delete=\"<ClientDir>viejo\\*\" <RECURSIVE>", "Delete=\"<ClientDir>datos\\d3\\f2*.dat\"",
      "ModVer="};
  if (failing) {
    script.insert(script.begin() + 1, "ExecuteUndo=\"<ServerDir>deshacer.sh\"");
    script.push_back("Execute=\"<ServerDir>no-existe\"");
  }
  TPackFiles files = {{"Info.ini", InfoIni("05.11", "05.10", script)},
                      {"Server/prog", "programa 05.11"},
                      {"Server/bin/herramienta.sh", "#!/bin/sh\necho 05.11\n"},
                      {"Client/puesto.cfg", "puesto 05.11"},
                      {"Client/grande.bin", Incompressible(4 << 20, 11)}};
  for (int i = 0; i < 200; ++i)
    files["Client/" + DataFile(i)] =
        "dato " + std::to_string(i) + " de la 05.11\n" + Noise(i * 7, i);
  for (int i = 0; i < 80; ++i) files["Client/" + AddedFile(i)] = "nuevo " + std::to_string(i);
  return files;
}

void CliCrash::PutPack(const std::string& folder, bool failing) const {
  if (!Exists(folder + PackName("05.11")))
    MakePack(folder + PackName("05.11"), CrashPackFiles(failing), kPassword, TPackMaker::InfoZip);
}

// The server and client folders of an installation ("server/..." and
// "client/..."), without the undo folder (it is checked on its own) and the
// updater's folder for packs, which any run makes.
TTree TreeOf(const CliCrash& inst) {
  TTree tree;
  for (const auto& [side, skip] : {std::pair<std::string, std::string>{"server", "Update"},
                                   std::pair<std::string, std::string>{"client", "UpdateUndo"}})
    for (auto& [path, entry] : Snapshot(inst.root + side, {skip})) tree[side + "/" + path] = entry;
  return tree;
}

// How the kill left the journal: none, without its first record, complete
// (committed) or unfinished.
enum class TJournalLeft { None, Empty, Committed, Unfinished };

TJournalLeft JournalLeft(const std::string& path) {
  if (!Exists(path)) return TJournalLeft::None;
  const std::string text = ReadFile(path);
  if (text.find('\n') == std::string::npos) return TJournalLeft::Empty;
  return text.find(" COMMIT\n") != std::string::npos ? TJournalLeft::Committed
                                                     : TJournalLeft::Unfinished;
}

// What the second run shows and logs about the journal the kill left.
void ExpectToldAbout(TJournalLeft left, const CliCrash& inst, const RunResult& r) {
  const std::string description = inst.code + " 05.11 servidor";
  const std::string undone =
      "Se ha deshecho la actualización 05.11, que quedó interrumpida: el programa está como antes "
      "de ella.";
  const std::string finished =
      "La actualización 05.11, que quedó interrumpida, estaba completa; se han eliminado sus "
      "copias de seguridad.";
  const std::string found =
      "LOG>Actualización interrumpida encontrada (" + description + "): " + inst.Journal();
  const std::string log = inst.Log();
  switch (left) {
    case TJournalLeft::None:
      EXPECT_EQ(r.out.find("interrumpida"), std::string::npos) << r.out;
      break;
    case TJournalLeft::Empty:
      EXPECT_NE(log.find("Diario de actualización vacío o ilegible eliminado: " + inst.Journal()),
                std::string::npos)
          << log;
      EXPECT_EQ(r.out.find("interrumpida"), std::string::npos) << r.out;
      break;
    case TJournalLeft::Committed:
      EXPECT_NE(r.out.find(finished + "\n"), std::string::npos) << r.out;
      EXPECT_NE(log.find(found), std::string::npos) << log;
      EXPECT_EQ(r.out.find(undone), std::string::npos) << r.out;
      break;
    case TJournalLeft::Unfinished:
      EXPECT_NE(r.out.find(undone + "\n"), std::string::npos) << r.out;
      EXPECT_NE(log.find(found), std::string::npos) << log;
      EXPECT_EQ(r.out.find(finished), std::string::npos) << r.out;
      break;
  }
}

// The undo folder holds no backup and no journal any more.
void ExpectNoUndoData(const CliCrash& inst) {
  if (!Exists(inst.UndoFolder())) return;
  for (const auto& entry : fs::directory_iterator(inst.UndoFolder()))
    ADD_FAILURE() << "left in the undo folder: " << entry.path();
}

const char* LeftName(TJournalLeft left) {
  switch (left) {
    case TJournalLeft::None:
      return "no journal";
    case TJournalLeft::Empty:
      return "an empty journal";
    case TJournalLeft::Committed:
      return "a committed journal";
    default:
      return "an unfinished journal";
  }
}

// The records of a journal file (its lines; none when it is missing).
size_t Records(const std::string& path) { return Count(ReadFile(path), "\n"); }

// Whether the last bytes of a file hold text (the journal's last record).
bool EndsWith(const std::string& path, const std::string& text) {
  const std::string all = ReadFile(path);
  return all.size() >= text.size() && all.compare(all.size() - text.size(), text.size(), text) == 0;
}

TEST(CliCrashTest, APackKilledAnywhereIsFinishedByTheNextRun) {
  // A run that nothing stops: the tree the pack leaves, and when the journal
  // is there.
  const std::string packs = MakeTempDir("paquetes");
  CliCrash reference;
  reference.PutPack(packs, false);
  const Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> journalSeen, journalLastSeen;
  size_t records = 0;  // the most the journal held
  const RunResult whole = RunAndSignalWhen(
      reference.exe, reference.Command(packs),
      [&](const std::string&) {
        if (Exists(reference.Journal())) {
          if (!journalSeen) journalSeen = Clock::now();
          journalLastSeen = Clock::now();
          records = std::max(records, Records(reference.Journal()));
        }
        return false;
      },
      SIGKILL);
  ASSERT_TRUE(Ended(whole, 0, "Result: 4", "a la versión 05.11."));
  ASSERT_TRUE(journalSeen) << "the journal was never seen";
  const TTree updated = TreeOf(reference);
  ASSERT_EQ(updated.at("server/version.txt").content, "05.11\r\n15/01/2025\r\n");
  ASSERT_EQ(updated.at("server/bin/herramienta.sh"),
            (TEntry{false, "#!/bin/sh\necho 05.11\n", 0755}));
  ASSERT_EQ(updated.at("client/" + DataFile(0)).mode, 0600u);
  ASSERT_EQ(updated.at("client/" + DataFile(0)).content.find("dato 0 de la 05.11\n"), 0u);
  ASSERT_EQ(updated.count("client/viejo/v0.txt"), 0u);
  ASSERT_EQ(updated.count("client/" + DataFile(239)), 0u);
  ASSERT_EQ(updated.count("client/" + AddedFile(79)), 1u);
  for (const auto& [path, entry] : updated) ASSERT_EQ(path.find(".vxnew"), std::string::npos);
  ExpectNoUndoData(reference);
  const auto toJournal = *journalSeen - start;
  const auto journalLife = *journalLastSeen - *journalSeen;

  // The moments of the kill: before the journal, as soon as it is there, as
  // it fills, as soon as it says the pack is complete, and half way through its
  // life (from the start).
  struct KillPoint {
    std::string name;
    std::function<bool(const CliCrash&, Clock::time_point started)> now;
  };
  std::vector<KillPoint> points = {
      {"half way to the journal",
       [&](const CliCrash&, Clock::time_point t) { return Clock::now() - t >= toJournal / 2; }},
      {"as soon as the journal is there",
       [](const CliCrash& inst, Clock::time_point) { return Exists(inst.Journal()); }},
      {"as soon as the journal says the pack is complete",
       [](const CliCrash& inst, Clock::time_point) {
         return EndsWith(inst.Journal(), " COMMIT\n");
       }},
      {"half way through the journal's life",
       [&](const CliCrash&, Clock::time_point t) {
         return Clock::now() - t >= toJournal + journalLife / 2;
       }},
  };
  for (int fifth = 1; fifth < 5; ++fifth)
    points.push_back({"once the journal holds " + std::to_string(fifth * 20) + " % of its records",
                      [&, fifth](const CliCrash& inst, Clock::time_point) {
                        return Records(inst.Journal()) >= records * fifth / 5;
                      }});

  std::map<TJournalLeft, int> seen;
  for (const KillPoint& point : points) {
    SCOPED_TRACE("killed " + point.name);
    CliCrash inst;
    const Clock::time_point started = Clock::now();
    const RunResult killed = RunAndSignalWhen(
        inst.exe, inst.Command(packs), [&](const std::string&) { return point.now(inst, started); },
        SIGKILL);
    const TJournalLeft left =
        killed.exitCode == kKilled ? JournalLeft(inst.Journal()) : TJournalLeft::None;
    SCOPED_TRACE(std::string("the kill left ") + LeftName(left));
    ++seen[left];
    const RunResult again = RunProgram(inst.exe, inst.Command(packs));
    // A pack the journal calls complete is not applied a second time: the
    // program is at 05.11 already.
    if (left == TJournalLeft::Committed)
      EXPECT_TRUE(Ended(again, 0, "Result: 0", "La versión actual de su programa es 05.11"));
    else
      EXPECT_TRUE(Ended(again, 0, "Result: 4", "a la versión 05.11."));
    EXPECT_EQ(Differences(updated, TreeOf(inst)), "");
    ExpectNoUndoData(inst);
    ExpectToldAbout(left, inst, again);
    if (HasFailure()) return;
  }
  // The kills landed in the middle of the pack at least once.
  EXPECT_GT(seen[TJournalLeft::Unfinished], 0);
}

TEST(CliCrashTest, AFailingPackKilledWhileItIsUndoneIsUndoneByTheNextRun) {
  const std::string packs = MakeTempDir("paquetes"), nothing = MakeTempDir("vacio");
  struct Case {
    std::string name;
    std::function<bool(const CliCrash&)> now;
    bool samePack;  // the second run finds the failing pack again (or nothing)
  };
  std::vector<Case> cases = {
      {"while its undo program runs, then nothing to apply",
       [](const CliCrash& inst) { return Exists(inst.UndoMark()); }, false},
      {"as soon as its first change is undone, then the same pack",
       [](const CliCrash& inst) {
         return ReadFile(inst.Journal()).find(" UNDONE ") != std::string::npos;
       },
       true},
      {"while it is applied, then the same pack",
       [](const CliCrash& inst) {
         return ReadFile(inst.Journal()).find(" DELETE ") != std::string::npos;
       },
       true},
  };
  // And at several depths of the undo.
  for (size_t undone : {40, 100, 160, 300})
    cases.push_back({"once " + std::to_string(undone) + " changes are undone",
                     [undone](const CliCrash& inst) {
                       return Count(ReadFile(inst.Journal()), " UNDONE ") >= undone;
                     },
                     undone % 3 != 0});
  int unfinished = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("killed " + c.name);
    CliCrash inst;
    inst.PutPack(packs, true);
    const TTree before = TreeOf(inst);
    const RunResult killed = RunAndSignalWhen(
        inst.exe, inst.Command(packs), [&](const std::string&) { return c.now(inst); }, SIGKILL);
    const TJournalLeft left =
        killed.exitCode == kKilled ? JournalLeft(inst.Journal()) : TJournalLeft::None;
    SCOPED_TRACE(std::string("the kill left ") + LeftName(left));
    EXPECT_NE(left, TJournalLeft::Committed);
    unfinished += left == TJournalLeft::Unfinished;
    const RunResult again = RunProgram(inst.exe, inst.Command(c.samePack ? packs : nothing));
    if (c.samePack)
      EXPECT_TRUE(Ended(again, 2, "Result: -2",
                        "La actualización 05.11 no se ha podido aplicar correctamente."));
    else
      EXPECT_TRUE(Ended(again, 0, "Result: 0", "No se han econtrado versiones nuevas."));
    EXPECT_EQ(Differences(before, TreeOf(inst)), "");
    ExpectNoUndoData(inst);
    ExpectToldAbout(left, inst, again);
    if (HasFailure()) return;
  }
  EXPECT_GT(unfinished, 0);
}

}  // namespace
