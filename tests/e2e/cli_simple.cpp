// setup-cli in the simple working mode: several installed programs updated in
// one run, from local packs named by the configuration or from the packs the
// update site lists for an update code (downloaded from the real FTP server);
// a failure in any program's block leaves every program as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxCliRun.h"
#include "support/VxPacks.h"
#include "support/VxSimpleRun.h"
#include "support/VxTransferLab.h"

using namespace vxtest;

namespace {

// AddGlobalTestEnvironment takes ownership of the environment and runs its SetUp before the first
// test and its TearDown after the last; keeping the result in a namespace-scope constant makes the
// registration happen during static initialisation, before RUN_ALL_TESTS.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new TransferLabEnvironment);

TEST(CliSimpleTest, LocalPacksUpdateEveryProgramThatHasOne) {
  SimpleInstalled inst;
  // Each entry gives code, name, installed version, a flag, the configured pack name and extra
  // configuration lines; Agenda has no pack name, so nothing is offered to it.
  inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", ""},
                   {"CT", "Contabilidad", "02.00", false, "CT0201.zip", ""},
                   {"AG", "Agenda", "01.00", true, "", ""}};
  // The text passed to Write is the run's configuration; "usepacks=True" makes the run take the
  // packs named per program.
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kSimplePassword);
  // Made without an information file: the two default copy lines.
  MakePack(inst.packs + "CT0201.zip", SimpleInstalled::Files("CT", "02.01", false),
           kSimplePassword);
  const RunResult r = inst.Run({});
  // The expected detail lists Nóminas and Contabilidad only; Agenda, having no pack, gets no
  // entry.
  EXPECT_TRUE(Ended(r, 0, "Result: 1",
                    "La actualizaciones necesarias se han aplicado correctamente.\n"
                    "Detalle de la actualización:\n"
                    "* Nóminas\n"
                    "    Se ha actualizado el programa de la versión 05.10 a la versión 05.12.\n"
                    "\n"
                    "* Contabilidad\n"
                    "    Se ha actualizado el programa de la versión 02.00 a la versión 02.01.\n"));
  EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
  // A workstation of Contabilidad: the server's files are not touched.
  EXPECT_EQ(inst.Installed("CT"), "programa CT 02.00|puesto CT 02.01");
  // Agenda keeps 01.00 on both sides because no pack was named for it.
  EXPECT_EQ(inst.Installed("AG"), "programa AG 01.00|puesto AG 01.00");
  // The mode "Simple" writes the version without leading zeros.
  EXPECT_TRUE(vx::StartsWithNoCase(ReadFile(inst.root + "nm/version.txt"), "5.12\r\n"))
      << ReadFile(inst.root + "nm/version.txt");
  // Worked example of the rule above: "02.01" loses the zero of each part and becomes "2.1";
  // Contabilidad's file sits under client/, the only side it updates.
  EXPECT_TRUE(vx::StartsWithNoCase(ReadFile(inst.root + "ct/client/version.txt"), "2.1\r\n"));
  // Local packs stay where the configuration named them.
  EXPECT_TRUE(Exists(inst.packs + "NM0512.zip"));
}

TEST(CliSimpleTest, EachProgramIsJudgedByItsVersionsAndItsInstallation) {
  struct Case {
    const char* name;
    std::vector<Program> programs;
    std::vector<std::string> options;
    int exitCode;
    std::string result;
    std::vector<std::string> shown;
    std::map<std::string, std::string> installed;  // code -> "server file|client file"
  };
  // Shared by the first two cases, which both start with every program already at its pack's
  // version.
  const std::string current = "Todos los programas instalados parecen estar ya actualizados.";
  // The "(antes)" text written below lets the cases tell a reinstall from no action: with --yes it
  // is replaced by the pack's file, and without anyone to answer it stays and the result is 0.
  const std::vector<Case> cases = {
      {"at the pack's version: reinstalled after the question",
       {{"NM", "Nóminas", "05.12", true, "NM0512.zip", ""}},
       {"--yes"},
       0,
       "Result: 1",
       {current, "* Nóminas\n    Se ha actualizado el programa a la versión 05.12.\n"},
       {{"NM", "programa NM 05.12|puesto NM 05.12"}}},
      {"every program current and nobody to ask: nothing to do",
       {{"NM", "Nóminas", "05.12", true, "NM0512.zip", ""}},
       {},
       0,
       "Result: 0",
       {current},
       {{"NM", "programa NM 05.12|puesto NM 05.12 (antes)"}}},
      {"newer than the pack: not applied",
       {{"NM", "Nóminas", "05.20", true, "NM0512.zip", ""},
        {"CT", "Contabilidad", "02.00", true, "CT0201.zip", ""}},
       {},
       0,
       "Result: 1",
       {"* Nóminas\n    La actualización a la versión 05.12 no se aplica porque ya dispone de una "
        "versión superior 05.20.\n"},
       {{"NM", "programa NM 05.20|puesto NM 05.20"}, {"CT", "programa CT 02.01|puesto CT 02.01"}}},
  };
  for (const Case& c : cases) {
    // Labels every failure in this iteration with the case name, since the assertions are shared
    // by all cases.
    SCOPED_TRACE(c.name);
    // A fresh installation per case keeps one case's updates from leaking into the next.
    SimpleInstalled inst;
    inst.programs = c.programs;
    inst.Write("usepacks=True\n");
    // The programs at their pack's version hold files the pack replaces.
    for (const Program& p : c.programs)
      if (p.version == "05.12")
        WriteFile(inst.Dir(p, false) + "puesto.cfg", "puesto NM 05.12 (antes)");
    // Both packs are made in every case; in the first two cases no program points at CT0201.zip,
    // so that pack is simply unused.
    MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true),
             kSimplePassword);
    MakePack(inst.packs + "CT0201.zip", SimpleInstalled::Files("CT", "02.01", true),
             kSimplePassword);
    const RunResult r = inst.Run(c.options);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), c.result) << r.out;
    // Each expected text only has to appear somewhere in the output, so the order of entries is
    // not checked.
    for (const std::string& text : c.shown)
      EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    // Only the codes a case lists are checked; programs not named there are left unverified.
    for (const auto& [code, files] : c.installed) EXPECT_EQ(inst.Installed(code), files) << code;
  }
}

// Agenda's empty version marks it as not installed, and its extra line decides whether and where
// it may be installed.
TEST(CliSimpleTest, AProgramNotInstalledIsInstalledBesideItsRelatedOne) {
  struct Case {
    const char* name;
    std::string installNotFound;
    bool installed;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"beside Nóminas", "InstallNotFound=<CODE_NM>agenda\n", true,
       "El nuevo programa se ha instalado correctamente.\nSe han creado iconos en el Escritorio y "
       "en el Menú de Inicio."},
      {"no way to install it", "", false,
       "El programa no esta instalado, por lo que no se actualiza."},
      {"a wrong entry", "InstallNotFound=agenda\n", false,
       "Hay datos incorrectos en el archivo de configuración"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimpleInstalled inst;
    // The same Agenda entry is used in all three cases; only its InstallNotFound line changes.
    inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", ""},
                     {"AG", "Agenda", "", true, "AG0100.zip", c.installNotFound}};
    inst.Write("usepacks=True\n");
    MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true),
             kSimplePassword);
    MakePack(inst.packs + "AG0100.zip", SimpleInstalled::Files("AG", "01.00", true),
             kSimplePassword);
    const RunResult r = inst.Run({});
    // All three cases end with exit 0 and "Result: 1" because Nóminas is updated anyway; even the
    // malformed entry only produces a message for Agenda and does not stop the run.
    EXPECT_TRUE(Ended(r, 0, "Result: 1", "* Agenda\n    " + c.text + "\n"));
    // Nóminas is a server installation: the new program gets both sides.
    EXPECT_EQ(ReadFile(inst.root + "agenda/prog"), c.installed ? "programa AG 01.00" : "");
    // When Agenda is not installed both reads are expected to give an empty string.
    EXPECT_EQ(ReadFile(inst.root + "agenda/puesto.cfg"), c.installed ? "puesto AG 01.00" : "");
    // Nóminas reaches 05.12 in every case, whatever happens to Agenda.
    EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
  }
}

// The second argument "Uno" to Write selects the single-program mode, and appcode names the
// program the run is for.
TEST(CliSimpleTest, TheSingleProgramModeUpdatesItsProgramAndMayCloseAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string shown;  // what the end shows
  };
  const std::vector<Case> cases = {
      {"started by the program with [CLOSE]: no end page", {"[CLOSE]"}, ""},
      {"started by a user: the program is offered", {}, "Programa a iniciar (use --start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimpleInstalled inst;
    // Only the program whose valid codes name it takes part.
    inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", "ValidCodes=XX|NM|\n"},
                     {"CT", "Contabilidad", "02.00", true, "CT0201.zip", "ValidCodes=CT|\n"}};
    // ExeName names the program offered at the end when the run was started by a user.
    inst.Write("usepacks=True\nappcode=NM\nappnom=Nóminas\nExeName=prog\n", "Uno");
    MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true),
             kSimplePassword);
    MakePack(inst.packs + "CT0201.zip", SimpleInstalled::Files("CT", "02.01", true),
             kSimplePassword);
    const RunResult r = inst.Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), "Result: 1") << r.out;
    // Ties the two cases together: the detail header is absent exactly when the case expects
    // nothing to be shown.
    EXPECT_EQ(r.out.find("Detalle de la actualización:") == std::string::npos, c.shown.empty())
        << r.out;
    if (!c.shown.empty()) {
      EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    }
    EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
    // Contabilidad stays at 02.00 although CT0201.zip exists, because its ValidCodes line lists
    // only CT and the run is for NM.
    EXPECT_EQ(inst.Installed("CT"), "programa CT 02.00|puesto CT 02.00");
    // This mode writes the version as the pack's name has it.
    EXPECT_TRUE(vx::StartsWithNoCase(ReadFile(inst.root + "nm/version.txt"), "05.12\r\n"))
        << ReadFile(inst.root + "nm/version.txt");
  }
}

// Nóminas' pack is valid and comes first; only Contabilidad's pack carries the extra line
// "Orden=desconocida", so the test checks that the earlier, successful program is rolled back too.
TEST(CliSimpleTest, AFailureInAnyProgramLeavesEveryProgramAsItWas) {
  SimpleInstalled inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", ""},
                   {"CT", "Contabilidad", "02.00", true, "CT0201.zip", ""}};
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kSimplePassword);
  MakePack(inst.packs + "CT0201.zip",
           SimpleInstalled::Files("CT", "02.01", true, {"Orden=desconocida"}), kSimplePassword);
  // The snapshot leaves out the entries named here, which the run itself creates, so only program
  // files are compared.
  const TTree before = Snapshot(inst.root, {"Working", "setup-cli", "UpdateUndo"});
  const RunResult r = inst.Run({});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("La actualización no se ha podido aplicar correctamente.\nError: "),
            std::string::npos)
      << r.out;
  // A failed run ends with exit 2 and "Result: -2".
  EXPECT_EQ(LastLine(r.out), "Result: -2");
  const TTree after = Snapshot(inst.root, {"Working", "setup-cli", "UpdateUndo"});
  std::string diff = Differences(before, after);
  // Only the run log is new.
  EXPECT_EQ(diff.find("nm/"), std::string::npos) << diff;
  EXPECT_EQ(diff.find("ct/"), std::string::npos) << diff;
}

// The kill comes from outside, so nothing in this run can undo itself; the undo is checked on the
// following run.
TEST(CliSimpleTest, AKilledRunIsUndoneForEveryProgramAtTheNextStart) {
  SimpleInstalled inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0512.zip", ""},
                   {"CT", "Contabilidad", "02.00", true, "CT0201.zip", ""}};
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "NM0512.zip", SimpleInstalled::Files("NM", "05.12", true), kSimplePassword);
  // The second program's pack is big enough to be stopped in the middle.
  TPackFiles big = SimpleInstalled::Files("CT", "02.01", true);
  // Adds 400 files of 4096 bytes, 1,638,400 bytes in all, so that copying Contabilidad takes long
  // enough for the signal to land in the middle of it.
  for (int i = 0; i < 400; ++i) big["Client/datos/f" + std::to_string(i)] = std::string(4096, 'x');
  MakePack(inst.packs + "CT0201.zip", big, kSimplePassword);
  const TTree before = Snapshot(inst.root, {"Working", "setup-cli", "UpdateUndo"});
  // Killed once the first program is done and the second one has begun.
  const RunResult killed = RunAndSignalWhen(
      inst.exe, {},
      [](const std::string& shown) {
        // The second search starts where Contabilidad's line was found, so only a "Copiando"
        // printed for Contabilidad counts, not one left from Nóminas; if the first search fails,
        // && skips the second.
        return shown.find("Aplicando actualización de Contabilidad") != std::string::npos &&
               shown.find("Copiando", shown.find("Aplicando actualización de Contabilidad")) !=
                   std::string::npos;
      },
      SIGKILL);
  // With SIGKILL being 9 the expected exit code is 137; ASSERT stops the test here if the signal
  // was never sent.
  ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.out;
  // Nóminas was fully updated before the kill, so the next start must undo a finished program as
  // well as the interrupted one.
  EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");  // half updated
  // The next start puts both programs back before anything else (and then
  // stops: a configured pack is missing now).
  std::filesystem::remove(inst.packs + "CT0201.zip");
  // The undo is reported even though this run then stops, since the pack was removed above.
  const RunResult next = inst.Run({});
  EXPECT_NE(next.out.find("Se ha deshecho la actualización de los programas, que quedó "
                          "interrumpida: los programas están como antes de ella."),
            std::string::npos)
      << next.out;
  std::string diff =
      Differences(before, Snapshot(inst.root, {"Working", "setup-cli", "UpdateUndo"}));
  EXPECT_EQ(diff.find("nm/"), std::string::npos) << diff;
  EXPECT_EQ(diff.find("ct/"), std::string::npos) << diff;
}

// NM0599.zip is named but never made, while Contabilidad's pack exists.
TEST(CliSimpleTest, AConfiguredPackThatIsMissingStopsTheRun) {
  SimpleInstalled inst;
  inst.programs = {{"NM", "Nóminas", "05.10", true, "NM0599.zip", ""},
                   {"CT", "Contabilidad", "02.00", true, "CT0201.zip", ""}};
  inst.Write("usepacks=True\n");
  MakePack(inst.packs + "CT0201.zip", SimpleInstalled::Files("CT", "02.01", true), kSimplePassword);
  const RunResult r = inst.Run({});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("No se encuentra el paquete requerido de Nóminas."), std::string::npos)
      << r.out;
  // Contabilidad stays at 02.00, so the missing pack stops the run before any program is changed.
  EXPECT_EQ(inst.Installed("CT"), "programa CT 02.00|puesto CT 02.00");
}

// Every pack name is empty, so the packs come from what the site lists for the code; XY has no
// version and is therefore not installed.
TEST(CliSimpleTest, AnUpdateCodeBringsThePacksOfTheSite) {
  SimpleOnline inst;
  inst.programs = {{"NM", "Nóminas", "05.12", true, "", ""},
                   {"CT", "Contabilidad", "02.00", true, "", ""},
                   {"XY", "Sin instalar", "", true, "", ""}};
  inst.Write("");
  inst.Serve("NM", "05.12", SimpleInstalled::Files("NM", "05.12", true));
  inst.Serve("CT", "02.01", SimpleInstalled::Files("CT", "02.01", true));
  inst.Serve("XY", "01.00", SimpleInstalled::Files("XY", "01.00", true));
  inst.StartSite("AB12CD", {inst.Pack("NM", "NM0512.zip"), inst.Pack("CT", "CT0201.zip"),
                            inst.Pack("XY", "XY0100.zip")});
  // As in the window's entry, letters become capitals; blanks and the switch
  // go, and "/r-" keeps Nóminas at the version it has.
  const RunResult r = inst.Run({"--code=ab12 cd/r-"});
  // Each program gets its own entry in the detail, checked one by one below.
  EXPECT_TRUE(Ended(r, 0, "Result: 1", "Detalle de la actualización:\n"));
  for (const char* expected :
       {"* Nóminas\n    No se ha actualizado el programa porque la versión 05.12 ya esta "
        "instalada.\n",
        "* Contabilidad\n    Se ha actualizado el programa de la versión 02.00 a la versión "
        "02.01.\n",
        "* Sin instalar\n    El programa no esta instalado, por lo que no se actualiza.\n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  // Nóminas was already at 05.12, and "/r-" keeps it from being reinstalled, so it is reported as
  // not updated.
  EXPECT_EQ(inst.Installed("NM"), "programa NM 05.12|puesto NM 05.12");
  EXPECT_EQ(inst.Installed("CT"), "programa CT 02.01|puesto CT 02.01");
  // Worked example of the conversion above: "ab12 cd/r-" is sent as COD=AB12CD.
  EXPECT_NE(TransferLab::Get().SiteRequests(inst.sitePort).find("COD=AB12CD&"), std::string::npos)
      << TransferLab::Get().SiteRequests(inst.sitePort);
  // The downloads go once the run is over.
  EXPECT_FALSE(Exists(inst.packs + "CT0201.zip"));
  // No test switch was given, so the request carries no TES= field; the next test shows the
  // opposite.
  EXPECT_EQ(TransferLab::Get().SiteRequests(inst.sitePort).find("TES="), std::string::npos);
}

TEST(CliSimpleTest, TheTestSwitchAsksTheSiteForTestPacks) {
  SimpleOnline inst;
  inst.programs = {{"CT", "Contabilidad", "02.00", true, "", ""}};
  inst.Write("");
  inst.Serve("CT", "02.01", SimpleInstalled::Files("CT", "02.01", true));
  inst.StartSite("PRUEBA", {inst.Pack("CT", "CT0201.zip")});
  // "prueba/t" becomes the code PRUEBA plus the test switch.
  const RunResult r = inst.Run({"--code=prueba/t"});
  EXPECT_TRUE(Ended(r, 0, "Result: 1", "Detalle de la actualización:\n"));
  const std::string asked = TransferLab::Get().SiteRequests(inst.sitePort);
  EXPECT_NE(asked.find("COD=PRUEBA&"), std::string::npos) << asked;
  EXPECT_NE(asked.find("TES="), std::string::npos) << asked;
}

// The code comes from installapp in the configuration, and the site drops every query for it, so
// each try fails.
TEST(CliSimpleTest, APresetCodeIsSentAgainOnlyWhenAskedAndNeverForEver) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    size_t queries;
  };
  for (const Case& c :
       {Case{"nobody to ask", {}, 1}, Case{"--yes: three tries at most", {"--yes"}, 3}}) {
    SCOPED_TRACE(c.name);
    SimpleOnline inst;
    inst.programs = {{"NM", "Nóminas", "05.10", true, "", "ValidCodes=AB12CD|\n"}};
    inst.Write("installapp=AB12CD\n");
    // The site's own code is "X" with no packs; the third argument makes the site drop queries for
    // AB12CD.
    inst.StartSite("X", {}, R"("AB12CD": {"drop": true})");
    const RunResult r = inst.Run(c.options);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("Se produjo un error en la consulta al servidor."), std::string::npos)
        << r.out;
    const std::string asked = TransferLab::Get().SiteRequests(inst.sitePort);
    size_t queries = 0;
    // Counts each occurrence of the code in the recorded requests; starting the next search one
    // past the last match counts each request once.
    for (size_t at = asked.find("COD=AB12CD&"); at != std::string::npos;
         at = asked.find("COD=AB12CD&", at + 1))
      ++queries;
    // Without options the query is made once; with --yes it is retried until three queries have
    // been made, and no more.
    EXPECT_EQ(queries, c.queries) << asked;
    EXPECT_EQ(inst.Installed("NM"), "programa NM 05.10|puesto NM 05.10");
  }
}

TEST(CliSimpleTest, ACodeTheSiteRefusesEndsWithItsReason) {
  struct Case {
    const char* name;
    std::string behaviour;
  };
  for (const Case& c :
       {Case{"reason 2: the code may be typed again", R"({"error": [2, "Código caducado."]})"},
        Case{"reason 5: final", R"({"error": [5, "Código caducado."]})"}}) {
    SCOPED_TRACE(c.name);
    SimpleOnline inst;
    inst.programs = {{"NM", "Nóminas", "05.10", true, "", ""}};
    inst.Write("");
    // The behaviour makes the site refuse MALO with reason 2 in one case and reason 5 in the
    // other.
    inst.StartSite("X", {}, "\"MALO\": " + c.behaviour);
    const RunResult r = inst.Run({"--code=MALO"});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("Código caducado."), std::string::npos) << r.out;
    EXPECT_EQ(inst.Installed("NM"), "programa NM 05.10|puesto NM 05.10");
    // Asked once: never a loop.
    const std::string asked = TransferLab::Get().SiteRequests(inst.sitePort);
    // find and rfind give the same position only when the code occurs no more than once, so a
    // second request makes them differ.
    EXPECT_EQ(asked.find("COD=MALO"), asked.rfind("COD=MALO")) << asked;
  }
}

}  // namespace
