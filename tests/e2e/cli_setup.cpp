// setup-cli as users and scripts run it: copied beside its configuration and
// settings, started with start-up parameters, judged by its output, exit
// status and run log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxCliRun.h"
#include "support/VxSandbox.h"

using namespace vxtest;

namespace {

// A fresh install in a temporary folder: a server folder with a stub prog, its lock file and
// version 05.10, a client folder, the settings with the pack password, the configuration, and
// setup-cli copied beside them.
struct CliInstall {
  std::string root = MakeTempDir("cli");
  std::string server = root + "server/";
  std::string client = root + "client/";
  std::string lock = server + "prog.lock";
  std::string code = TestAppCode();
  std::string exe = root + "setup-cli";

  explicit CliInstall(bool globalLock = false) {
    WriteFile(server + "prog", "#!/bin/sh\n");
    WriteFile(lock, "");
    WriteFile(server + "version.txt", "05.10\n");
    WriteFile(client + ".keep", "");
    WriteFile(root + "brevant-settings.ini", "[Settings]\nPackPassword=E2e-Pack-Pass-000001\n");
    // vdfkey=@EMPTY@ gives no runtime key (the --start test swaps it for "-k NM"); with globalLock
    // the lock file path is prefixed by "(IsGlobal)", which the lock box test needs.
    WriteFile(root + "setup-cli.ini",
              "[Info]\nvdfkey=@EMPTY@\nexefile=<ServerDir>prog\nappcode=" + code +
                  "\nappnom=Nóminas\nverfile=<ServerDir>version.txt\nappemp=Brevant\n"
                  "updatepath=<ServerDir>Update\\UpdatePacks\nsemfile=" +
                  (globalLock ? "(IsGlobal)" : "") +
                  "<ServerDir>prog.lock\n"
                  "updateundopath=<ClientDir>UpdateUndo\n");
    std::filesystem::copy_file(BinPath("setup-cli"), exe);
  }
  // The five start-up parameters in order: server version, client folder, "AB-12-34", server
  // folder, client version; extra options go after them.
  RunResult Run(const std::string& serverVer, const std::string& clientVer,
                std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {serverVer, client, "AB-12-34", server, clientVer};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(exe, args);
  }
  // Returns the first .log file found in root, or "" when none was written, which the help and
  // second-updater tests take as no run log.
  std::string Log() const {
    for (const auto& e : std::filesystem::directory_iterator(root))
      if (e.path().extension() == ".log") return ReadFile(e.path().string());
    return "";
  }
};

// Nothing answers the search for newer versions here (no update site, no
// folder given): without a terminal nobody can answer the question page, and
// the run ends as an error (exit status 2) once past the start-up.
constexpr int kNoAnswerExit = 2;
// Shown once at the question and once more in the end text, each time followed by a newline.
const std::string kNobody =
    "Sin terminal nadie puede responder a esta pregunta; indique --source=internet o "
    "--source=<carpeta>.";

// Even with equal versions the run asks where to look for newer ones; unanswered it ends with
// Result: -2, a log with no user action and no password, and both update folders created.
TEST(CliSetupTest, EqualVersionsAskWhereToLookAndLeaveTheRunLog) {
  CliInstall inst;
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, kNoAnswerExit) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), "Result: -2");
  EXPECT_NE(r.out.find("[Comprobando configuración]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Por favor, seleccione como desea buscar actualizaciones nuevas.\n" +
                       kNobody + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Se ha producido un error durante el proceso.\n\n" + kNobody +
                       "\nLa versión actual de su programa es 05.10.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("cancelado"), std::string::npos) << r.out;
  const std::string machine = vx::Platform().MachineName();
  ASSERT_FALSE(machine.empty());
  const std::string log = ReadFile(inst.root + "setup-cli_" + machine + ".log");
  EXPECT_NE(log.find("]FIN>Result: -2\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("USR>"), std::string::npos) << log;
  EXPECT_EQ(log.find("E2e-Pack-Pass"), std::string::npos);
  EXPECT_TRUE(Exists(inst.server + "Update/UpdatePacks"));
  EXPECT_TRUE(Exists(inst.client + "UpdateUndo"));
}

// Server at 05.12 over a client at 05.10 needs the pack code + "0512.zip", which is absent, so the
// run asks how to get it and reports that 05.12 was not applied.
TEST(CliSetupTest, MissingPackOfTheServerVersionIsAskedFor) {
  CliInstall inst;
  const RunResult r = inst.Run("05.12", "05.10");
  EXPECT_EQ(r.exitCode, kNoAnswerExit) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), "Result: -2");
  EXPECT_NE(r.out.find("No se ha econtrado la versión 05.12\nPor favor, seleccione como desea "
                       "obtener la actualización.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("No se puede encontrar el archivo de actualización de la versión 05.12 (" +
                       inst.code + "0512.zip).\n" + kNobody +
                       "\nLa actualización 05.12 no se ha aplicado.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(inst.Log().find("]FIN>Result: -2\r\n"), std::string::npos);
}

// A start-up that fails shows the generic box, but its reason goes to standard
// error and to a run log (the previous one kept), and the run still ends with
// its result line.
TEST(CliSetupTest, BadStartEndsWithTheStartupMessageAndSaysWhy) {
  struct Case {
    const char* name;
    // Placeholders {client}, {server} and {root} are replaced by the install's folders; an empty
    // list falls back to the five parameters of a good start.
    std::vector<std::string> params;  // "" = the five parameters of a good start
    std::function<void(const CliInstall&)> spoil;
    std::string reason;  // on standard error and in the log
  };
  const auto none = [](const CliInstall&) {};
  const std::vector<Case> cases = {
      {"client above server",
       {"05.10", "{client}", "X", "{server}", "05.12"},
       none,
       "LeerFicheroINICFG: CheckParamsModoNormal: La versión del cliente (05.12) es mayor que la "
       "versión del servidor (05.10)."},
      {"missing parameters",
       {"05.10"},
       none,
       "LeerFicheroINICFG: CheckParamsModoNormal: ObtenerParametro: El número de parámetro (2) no "
       "existe."},
      {"a server folder that does not exist",
       {"05.10", "{client}", "X", "{server}no-existe", "05.10"},
       none,
       "LeerFicheroINICFG: CheckParamsModoNormal: El directorio del servidor ({server}no-existe) "
       "no existe."},
      {"no configuration",
       {},
       [](const CliInstall& i) { std::filesystem::remove(i.root + "setup-cli.ini"); },
       "LeerFicheroINICFG: No se puede leer el archivo {root}setup-cli.ini."},
      {"no pack password setting",
       {},
       [](const CliInstall& i) { std::filesystem::remove(i.root + "brevant-settings.ini"); },
       "PackPassword"},
      {"the program named by exefile is missing",
       {},
       [](const CliInstall& i) { std::filesystem::remove(i.server + "prog"); },
       "LeerFicheroINICFG: El archivo {server}prog (exefile) no existe."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliInstall inst;
    c.spoil(inst);
    // Used both for the parameters and for the expected reason, so the texts name this case's
    // temporary folders.
    auto place = [&](const std::string& text) {
      return vx::ReplaceAll(
          vx::ReplaceAll(vx::ReplaceAll(text, "{client}", inst.client), "{server}", inst.server),
          "{root}", inst.root);
    };
    std::vector<std::string> args;
    for (const auto& p : c.params) args.push_back(place(p));
    if (args.empty()) args = {"05.10", inst.client, "X", inst.server, "05.10"};
    const std::string log = inst.root + "setup-cli_" + vx::Platform().MachineName() + ".log";
    // A log left by an earlier run must be kept as ".1", not overwritten.
    WriteFile(log, "registro anterior\r\n");
    const RunResult r = RunProgram(inst.exe, args);
    // A failed start-up exits with 3, yet the last output line is still Result: -2.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("Los parámetros de ejecución, o el archivo de configuración no son "
                         "válidos.\nEl programa no puede continuar y se cerrará.\n"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), "Result: -2");
    const std::string reason = place(c.reason);
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    const std::string written = ReadFile(log);
    // The reason is recorded as an EXC> line from LoadStartupParams before the final FIN> line.
    EXPECT_NE(written.find("]EXC>LoadStartupParams: "), std::string::npos) << written;
    EXPECT_NE(written.find(reason), std::string::npos) << written;
    EXPECT_NE(written.find("]FIN>Result: -2\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("E2e-Pack-Pass"), std::string::npos);
    EXPECT_EQ(ReadFile(log + ".1"), "registro anterior\r\n");
  }
}

// Help exits 0 with the usage at the very start of the output (rfind at 0 tests the prefix), lists
// the exit statuses 0 to 4, writes nothing to standard error and leaves no log.
TEST(CliSetupTest, HelpPrintsTheUsageAndTheExitStatuses) {
  CliInstall inst;
  for (const char* option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    const RunResult r = RunProgram(inst.exe, {option});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Uso: setup-cli", 0), 0u) << r.out;
    for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  "})
      EXPECT_NE(r.out.find(status), std::string::npos) << status;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(inst.Log(), "");
  }
}

// Without the settings file start-up fails (3); with VX_PACK_PASSWORD set the run gets past
// start-up and reaches the unanswered question (2).
TEST(CliSetupTest, MissingPackPasswordCanComeFromTheEnvironment) {
  CliInstall inst;
  std::filesystem::remove(inst.root + "brevant-settings.ini");
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, 3);
  const RunResult withEnv = RunProgram(inst.exe, {"05.10", inst.client, "X", inst.server, "05.10"},
                                       {{"VX_PACK_PASSWORD", "Desde-Entorno-00001"}});
  EXPECT_EQ(withEnv.exitCode, kNoAnswerExit) << withEnv.out;
}

// A mutex with the name the updater uses for this app code, held by the test, makes the run stop
// at once with exit 4, a single message and no run log.
TEST(CliSetupTest, SecondUpdaterOfTheSameProgramEndsQuietly) {
  CliInstall inst;
  bool exists = false;
  auto held =
      vx::Platform().MakeMutex(inst.code + ".Semaforo.Brevant.ProgramaDeActualizacion", exists);
  ASSERT_TRUE(held);
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "Ya se está ejecutando otro programa de actualización de " + inst.code +
                       ".\nResult: -2\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(inst.Log(), "");
}

// With a global lock held, the lock box is answered automatically with Cancel (exit 4); once the
// lock is released, the same run reaches the question and exits 2.
TEST(CliSetupTest, RunningProgramEndsQuietlyAtTheLockBox) {
  CliInstall inst(true);
  auto running = vx::Platform().HoldProgramLock(inst.lock);
  ASSERT_TRUE(running);
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out,
            "Se ha respondido \"Cancelar\" a la petición de cerrar el programa \"Brevant "
            "Nóminas\", que está en ejecución.\nResult: -2\n");
  // The box was asked and answered with Cancel, on standard error.
  EXPECT_NE(r.err.find("que se va a actualizar está en ejecución."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(Respuesta automática: Cancelar)"), std::string::npos) << r.err;
  running.reset();
  const RunResult free = inst.Run("05.10", "05.10");
  EXPECT_EQ(free.exitCode, kNoAnswerExit) << free.out << free.err;
}

// Options after the five parameters are the updater's own: --source=internet answers the question
// with [INTERNET], and an unknown option is a start-up error (3) naming it on standard error.
TEST(CliSetupTest, OwnOptionsAreNotStartupParameters) {
  CliInstall inst;
  const RunResult r = inst.Run("05.10", "05.10", {"--no-copy", "--source=internet"});
  EXPECT_EQ(r.exitCode, kNoAnswerExit) << r.out << r.err;
  EXPECT_NE(r.out.find("Respuesta: [INTERNET]\n"), std::string::npos) << r.out;
  const RunResult bad = inst.Run("05.10", "05.10", {"--nada"});
  EXPECT_EQ(bad.exitCode, 3);
  EXPECT_NE(bad.err.find("--nada"), std::string::npos);
}

// A folder without newer packs leaves the program current (exit 0); --start
// then starts it, and a program that cannot be started makes the run fail.
TEST(CliSetupTest, StartRunsTheProgramWithTheRuntimeKey) {
  struct Case {
    const char* name;
    std::filesystem::perms perms;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"an executable program", std::filesystem::perms::owner_all, 0},
      {"a program without its execute bits",
       std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliInstall inst;
    const std::string marker = inst.root + "started.txt";
    // The stub prog writes its arguments to the marker, proving whether it started and with which
    // key.
    WriteFile(inst.server + "prog", "#!/bin/sh\necho \"$@\" > '" + marker + "'\n");
    std::filesystem::permissions(inst.server + "prog", c.perms);
    std::string ini = ReadFile(inst.root + "setup-cli.ini");
    WriteFile(inst.root + "setup-cli.ini", vx::ReplaceAll(ini, "vdfkey=@EMPTY@", "vdfkey=-k NM"));
    // An empty folder has nothing newer, so both cases end with Result: 0; only the exit status
    // tells whether prog could be started.
    const std::string empty = MakeTempDir("vacia");
    const RunResult r = inst.Run("05.10", "05.10", {"--start", "--source=" + empty});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), "Result: 0");
    if (c.exitCode == 0) {
      // The marker can appear after the run has ended, so it is polled up to 50 times every 100
      // ms, about 5 seconds in all.
      for (int i = 0; i < 50 && ReadFile(marker).empty(); ++i) usleep(100000);
      EXPECT_EQ(ReadFile(marker), "-k NM\n");
    } else {
      EXPECT_NE(r.err.find("No se ha podido iniciar " + inst.server + "prog."), std::string::npos)
          << r.err;
    }
  }
}

}  // namespace
