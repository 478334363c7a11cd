// setup-cli as users and scripts run it: copied beside its configuration and
// settings, started with start-up parameters, judged by its output, exit
// status and run log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxSandbox.h"

using namespace vxtest;

namespace {

// A program code of this test process, so that parallel tests never share the mutex.
std::string TestAppCode() {
  const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const unsigned pid = static_cast<unsigned>(getpid());
  return std::string{chars[pid % 36], chars[(pid / 36) % 36]};
}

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
    WriteFile(root + "setup-cli.ini",
              "[Info]\nvdfkey=@EMPTY@\nexefile=<ServerDir>prog\nappcode=" + code +
                  "\nappnom=Nóminas\nverfile=<ServerDir>version.txt\nappemp=Brevant\n"
                  "updatepath=<ServerDir>Update\\UpdatePacks\nsemfile=" +
                  (globalLock ? "(IsGlobal)" : "") +
                  "<ServerDir>prog.lock\n"
                  "updateundopath=<ClientDir>UpdateUndo\n");
    std::filesystem::copy_file(BinPath("setup-cli"), exe);
  }
  RunResult Run(const std::string& serverVer, const std::string& clientVer,
                std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {serverVer, client, "AB-12-34", server, clientVer};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(exe, args);
  }
  std::string Log() const {
    for (const auto& e : std::filesystem::directory_iterator(root))
      if (e.path().extension() == ".log") return ReadFile(e.path().string());
    return "";
  }
};

// Nothing answers the search for newer versions here (no update site, no
// folder given): setup-cli cancels the question page, and the run ends
// cancelled (exit status 1) once past the start-up.
constexpr int kNoAnswerExit = 1;

std::string LastLine(const std::string& out) {
  const auto lines = vx::SplitLines(out);
  return lines.empty() ? "" : lines.back();
}

TEST(CliSetupTest, EqualVersionsAskWhereToLookAndLeaveTheRunLog) {
  CliInstall inst;
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, kNoAnswerExit) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), "Result: -1");
  EXPECT_NE(r.out.find("[Comprobando configuración]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Por favor, seleccione como desea buscar actualizaciones nuevas.\n"
                       "Respuesta: Cancelar\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("El proceso ha sido cancelado por el usuario.\n\nLa versión actual de su "
                       "programa es 05.10.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find("Programa a iniciar (use --start para iniciarlo): \"" + inst.server + "prog\""),
      std::string::npos)
      << r.out;
  const std::string machine = vx::Platform().MachineName();
  ASSERT_FALSE(machine.empty());
  const std::string log = ReadFile(inst.root + "setup-cli_" + machine + ".log");
  EXPECT_NE(log.find("]FIN>Result: -1\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("E2e-Pack-Pass"), std::string::npos);
  EXPECT_TRUE(Exists(inst.server + "Update/UpdatePacks"));
  EXPECT_TRUE(Exists(inst.client + "UpdateUndo"));
}

TEST(CliSetupTest, MissingPackOfTheServerVersionIsAskedFor) {
  CliInstall inst;
  const RunResult r = inst.Run("05.12", "05.10");
  EXPECT_EQ(r.exitCode, kNoAnswerExit) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out), "Result: -1");
  EXPECT_NE(r.out.find("No se ha econtrado la versión 05.12\nPor favor, seleccione como desea "
                       "obtener la actualización.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("La actualización 05.12 no se ha aplicado.\n"), std::string::npos) << r.out;
  EXPECT_NE(inst.Log().find("]FIN>Result: -1\r\n"), std::string::npos);
}

TEST(CliSetupTest, BadStartEndsWithTheStartupMessage) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"client above server", {"05.10", "{client}", "X", "{server}", "05.12"}},
      {"missing parameters", {"05.10"}},
      {"no configuration", {}},
  };
  for (const auto& [name, params] : cases) {
    SCOPED_TRACE(name);
    CliInstall inst;
    if (std::string(name) == "no configuration")
      std::filesystem::remove(inst.root + "setup-cli.ini");
    std::vector<std::string> args;
    for (const auto& p : params)
      args.push_back(
          vx::ReplaceAll(vx::ReplaceAll(p, "{client}", inst.client), "{server}", inst.server));
    if (args.empty()) args = {"05.10", inst.client, "X", inst.server, "05.10"};
    const RunResult r = RunProgram(inst.exe, args);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("Los parámetros de ejecución, o el archivo de configuración no son "
                         "válidos.\nEl programa no puede continuar y se cerrará.\n"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(r.out.find("Result:"), std::string::npos);
  }
}

TEST(CliSetupTest, MissingPackPasswordIsAStartupError) {
  CliInstall inst;
  std::filesystem::remove(inst.root + "brevant-settings.ini");
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, 3);
  const RunResult withEnv = RunProgram(inst.exe, {"05.10", inst.client, "X", inst.server, "05.10"},
                                       {{"VX_PACK_PASSWORD", "Desde-Entorno-00001"}});
  EXPECT_EQ(withEnv.exitCode, kNoAnswerExit) << withEnv.out;
}

TEST(CliSetupTest, SecondUpdaterOfTheSameProgramEndsQuietly) {
  CliInstall inst;
  bool exists = false;
  auto held =
      vx::Platform().MakeMutex(inst.code + ".Semaforo.Brevant.ProgramaDeActualizacion", exists);
  ASSERT_TRUE(held);
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(inst.Log(), "");
}

TEST(CliSetupTest, RunningProgramEndsQuietlyAtTheLockBox) {
  CliInstall inst(true);
  auto running = vx::Platform().HoldProgramLock(inst.lock);
  ASSERT_TRUE(running);
  const RunResult r = inst.Run("05.10", "05.10");
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "");
  // The box was asked and answered with Cancel, on standard error.
  EXPECT_NE(r.err.find("que se va a actualizar está en ejecución."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(Respuesta automática: Cancelar)"), std::string::npos) << r.err;
  running.reset();
  const RunResult free = inst.Run("05.10", "05.10");
  EXPECT_EQ(free.exitCode, kNoAnswerExit) << free.out << free.err;
}

TEST(CliSetupTest, OwnOptionsAreNotStartupParameters) {
  CliInstall inst;
  const RunResult r = inst.Run("05.10", "05.10", {"--no-copy", "--source=internet"});
  EXPECT_EQ(r.exitCode, kNoAnswerExit) << r.out << r.err;
  EXPECT_NE(r.out.find("Respuesta: [INTERNET]\n"), std::string::npos) << r.out;
  const RunResult bad = inst.Run("05.10", "05.10", {"--nada"});
  EXPECT_EQ(bad.exitCode, 3);
  EXPECT_NE(bad.err.find("--nada"), std::string::npos);
}

TEST(CliSetupTest, StartRunsTheProgramWithTheRuntimeKey) {
  CliInstall inst;
  const std::string marker = inst.root + "started.txt";
  WriteFile(inst.server + "prog", "#!/bin/sh\necho \"$@\" > '" + marker + "'\n");
  std::filesystem::permissions(inst.server + "prog", std::filesystem::perms::owner_all);
  std::string ini = ReadFile(inst.root + "setup-cli.ini");
  WriteFile(inst.root + "setup-cli.ini", vx::ReplaceAll(ini, "vdfkey=@EMPTY@", "vdfkey=-k NM"));
  const RunResult r = inst.Run("05.10", "05.10", {"--start"});
  EXPECT_EQ(r.exitCode, kNoAnswerExit) << r.out << r.err;
  for (int i = 0; i < 50 && ReadFile(marker).empty(); ++i) usleep(100000);
  EXPECT_EQ(ReadFile(marker), "-k NM\n");
}

}  // namespace
