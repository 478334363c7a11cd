// How setup-cli ends when it runs unattended with --source: every outcome with
// its exit status, its end text and its run log, on real packs made by Info-ZIP
// and 7-Zip. Only a person cancels (a signal, an answer typed on a terminal);
// a pack that cannot be applied is an error that says why, a source with
// nothing newer leaves the program as current.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "common/VxText.h"
#include "support/VxChecks.h"
#include "support/VxCliRun.h"
#include "support/VxInstallation.h"

using namespace vxtest;

namespace {

const char* const kPassword = "E2e-Outcome-Pass-004";
const std::string kCopyClient = "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>";

// An installed program at 05.10, setup-cli beside it and a folder for packs.
struct CliOutcome : CliInstalled {
  std::string packs = MakeTempDir("origen");

  CliOutcome() : CliInstalled("clioutcome", kPassword) {}
  RunResult Run(const std::string& source) const {
    return RunProgram(exe, Args("[LOCAL]", {"--source=" + source, "--no-copy"}));
  }
  // The pack of version in the folder, by Info-ZIP, with a file that
  // deflates poorly (so that damage lands in compressed data).
  void ZipPack(const std::string& version, const std::string& required,
               const std::string& password = kPassword) const {
    TPackFiles files = UpdatePackFiles(version, required);
    files["Client/grande.bin"] = Noise(60000, 7);
    MakePack(packs + PackName(version), files, password, TPackMaker::InfoZip);
  }
  void SevenZipPack(const std::string& version, const std::string& required,
                    const std::string& password = kPassword, const std::string& folder = "") const {
    TPackFiles files = UpdatePackFiles(version, required);
    files["Client/grande.bin"] = Noise(60000, 8);
    MakePack7z(packs + PackName(version), files, password, folder);
  }
};

// The end text of a run that failed to bring 05.10 to target, for reason.
std::string Failed(const std::string& reason, const std::string& target) {
  return "Se ha producido un error durante el proceso.\n\n" + reason + "\n" +
         (target.empty() ? "" : "La actualización " + target + " no se ha aplicado.\n") +
         "La versión actual de su programa es 05.10.\n";
}

TEST(CliOutcomesTest, UnattendedRunsEndWithTheirStatusAndTheirReason) {
  struct Case {
    const char* name;
    std::function<void(CliOutcome&)> make;  // fills the folder of packs
    std::string source;                     // "" = the folder of packs
    int exitCode;
    std::string result;
    std::function<std::string(const CliOutcome&)> text;  // shown at the end
  };
  const auto checkFailed = [](const CliOutcome& i, const std::string& reason) {
    return Failed("Error al comprobar la actualización.\nEl archivo de actualización " +
                      i.PackName("05.11") + reason,
                  "05.11");
  };
  const std::vector<Case> cases = {
      {"a version missing from the chain", [](CliOutcome& i) { i.ZipPack("05.12", "05.11"); }, "",
       2, "Result: -2",
       [](const CliOutcome& i) {
         return Failed("No se puede encontrar el archivo de actualización de la versión 05.11 (" +
                           i.PackName("05.11") + ").",
                       "05.12");
       }},
      {"a damaged pack made by Info-ZIP",
       [](CliOutcome& i) {
         i.ZipPack("05.11", "05.10");
         Damage(i.packs + i.PackName("05.11"));
       },
       "", 2, "Result: -2", [&](const CliOutcome& i) { return checkFailed(i, " está dañado."); }},
      {"a damaged pack made by 7-Zip",
       [](CliOutcome& i) {
         i.SevenZipPack("05.11", "05.10");
         Damage(i.packs + i.PackName("05.11"));
       },
       "", 2, "Result: -2", [&](const CliOutcome& i) { return checkFailed(i, " está dañado."); }},
      {"a pack made by Info-ZIP with another password",
       [](CliOutcome& i) { i.ZipPack("05.11", "05.10", "Otra-Clave-Distinta"); }, "", 2,
       "Result: -2",
       [&](const CliOutcome& i) { return checkFailed(i, " tiene otra contraseña."); }},
      {"a pack made by 7-Zip with another password",
       [](CliOutcome& i) { i.SevenZipPack("05.11", "05.10", "Otra-Clave-Distinta"); }, "", 2,
       "Result: -2",
       [&](const CliOutcome& i) { return checkFailed(i, " tiene otra contraseña."); }},
      {"a pack whose Info.ini is only in a subfolder (7-Zip of the folder)",
       [](CliOutcome& i) { i.SevenZipPack("05.11", "05.10", kPassword, "05.11/"); }, "", 2,
       "Result: -2",
       [&](const CliOutcome& i) {
         return checkFailed(i, " no tiene Info.ini en su raíz (lo tiene en 05.11/Info.ini).");
       }},
      {"a --source folder that does not exist", [](CliOutcome&) {}, "no-existe", 2, "Result: -2",
       [](const CliOutcome& i) {
         return Failed("La carpeta " + i.packs + "no-existe/ no existe.", "");
       }},
      {"a folder with nothing newer than the installed version",
       [](CliOutcome& i) { i.ZipPack("05.10", "05.09"); }, "", 0, "Result: 0",
       [](const CliOutcome&) {
         return std::string(
             "No se han econtrado versiones nuevas.\n\nLa versión actual de su programa es 05.10, "
             "y es la última versión disponible actualmente.\n\nSu programa ya está actualizado, "
             "vuelva a comprobar actualizaciones mas adelante.\n");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliOutcome inst;
    c.make(inst);
    WriteFile(inst.LogPath(), "registro anterior\r\n");
    const RunResult r = inst.Run(inst.packs + c.source);
    const std::string text = c.text(inst);
    EXPECT_TRUE(Ended(r, c.exitCode, c.result, text));
    EXPECT_EQ(r.out.find("cancelado por el usuario"), std::string::npos) << r.out;
    inst.ExpectUnchanged();
    // The log says what the console said (the page's message, then the text
    // under it), and nobody pressed anything.
    const std::string log = inst.Log();
    const std::vector<std::string> lines = vx::SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      const std::string record = (i == 0 ? "MOD>" : "LOG>") + lines[i] + "\r\n";
      EXPECT_NE(log.find(record), std::string::npos) << record << log;
    }
    EXPECT_EQ(log.find("USR>"), std::string::npos) << log;
    EXPECT_NE(log.find("FIN>" + c.result + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(inst.LogPath() + ".1"), "registro anterior\r\n");
  }
}

TEST(CliOutcomesTest, OnlyAPersonCancels) {
  struct Case {
    const char* name;
    int signal;  // 0: an empty answer typed on a terminal
  };
  const std::vector<Case> cases = {
      {"Ctrl+C while the pack runs a program", SIGINT},
      {"SIGTERM while the pack runs a program", SIGTERM},
      {"an empty answer typed at the question", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliOutcome inst;
    MakePack(inst.packs + inst.PackName("05.11"),
             {{"Info.ini",
               InfoIni("05.11", "05.10", {kCopyClient, "Execute=\"/bin/sleep\" 3", "ModVer="})},
              {"Client/puesto.cfg", "puesto 05.11"}},
             kPassword, TPackMaker::InfoZip);
    const RunResult r =
        c.signal ? RunAndSignal(inst.exe, inst.Args("[LOCAL]", {"--source=" + inst.packs}),
                                "[Ejecutando programa de actualización interno...]", c.signal)
                 : RunOnTerminal(inst.exe, inst.Args("[LOCAL]", {}), "(vacío: Cancelar): ", "");
    EXPECT_TRUE(Ended(r, 1, "Result: -1", "El proceso ha sido cancelado por el usuario.\n"));
    inst.ExpectUnchanged();
    // One person, one cancel: the undo of the pack does not add its own.
    EXPECT_EQ(Count(r.out, "Cancelando..."), 1u) << r.out;
    const std::string log = inst.Log();
    EXPECT_EQ(Count(log, "USR>"), 1u) << log;
    EXPECT_EQ(Count(log, "USR>El usuario pulsa \"Cancelar\".\r\n"), 1u) << log;
  }
}

TEST(CliOutcomesTest, AFailedProgramAndAFailedUndoAreToldOnceInOrder) {
  CliOutcome inst;
  MakePack(inst.packs + inst.PackName("05.11"),
           {{"Info.ini", InfoIni("05.11", "05.10",
                                 {"ExecuteUndo=\"<ServerDir>no-deshace\"", kCopyClient,
                                  "Execute=\"<ServerDir>no-existe\"", "ModVer="})},
            {"Client/puesto.cfg", "puesto 05.11"}},
           kPassword, TPackMaker::InfoZip);
  const RunResult r = inst.Run(inst.packs);
  const std::string reason =
      "La actualización 05.11 no se ha podido aplicar correctamente.\n"
      "Error: Error al ejecutar programa interno de actualización.\n"
      "La actualización no se ha podido deshacer correctamente.\n"
      "Error: Error al ejecutar programa interno de actualización.\n"
      "Los cambios que se habian aplicado no se han podido deshacer, es posbile que el programa no "
      "funcione correctamente.\nLlame al servicio técnico.";
  EXPECT_TRUE(Ended(r, 2, "Result: -2", Failed(reason, "05.11")));
  // The copy was put back before the undo program failed.
  EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.10");
  EXPECT_EQ(Count(r.out, "Llame al servicio técnico."), 1u) << r.out;
  EXPECT_EQ(Count(r.out, "no se ha podido aplicar correctamente"), 1u) << r.out;
  const std::string log = inst.Log();
  EXPECT_EQ(Count(log, "Llame al servicio técnico."), 1u) << log;
  EXPECT_EQ(Count(log, "no se ha podido aplicar correctamente"), 1u) << log;
  EXPECT_EQ(log.find("USR>"), std::string::npos) << log;
  EXPECT_EQ(log.find("Cancelando..."), std::string::npos) << log;
}

TEST(CliOutcomesTest, ARetryKeepsTheLogOfTheFailedRun) {
  CliOutcome inst;
  inst.ZipPack("05.11", "05.10", "Otra-Clave-Distinta");
  EXPECT_EQ(inst.Run(inst.packs).exitCode, 2);
  const std::string failed = inst.Log();
  EXPECT_NE(failed.find(" tiene otra contraseña."), std::string::npos) << failed;
  // The support engineer puts the right pack in place and runs it again.
  inst.ZipPack("05.11", "05.10");
  const RunResult retry = inst.Run(inst.packs);
  EXPECT_TRUE(Ended(retry, 0, "Result: 4", "se ha actualizado de la versión 05.10"));
  EXPECT_EQ(ReadFile(inst.LogPath() + ".1"), failed);
  EXPECT_NE(inst.Log().find("FIN>Result: 4"), std::string::npos);
}

}  // namespace
