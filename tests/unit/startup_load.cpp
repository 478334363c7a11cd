// The start-up sequence as a whole: settings, variables, the generic start-up
// message, the global program lock and its box, the exception hook, and
// starting programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/VxText.h"
#include "startup/Setup.h"
#include "startup/uVxExceptionHook.h"
#include "startup/uVxSettings.h"
#include "support/VxEngineRun.h"
#include "validator/uVxValidatorMaster.h"

using namespace vx;
using namespace vxtest;

namespace {

// Each test gets its own TestPlatform, installed for the test's length by TVxPlatformScope. It
// also gets a scripted presenter, a fresh sample installation and a FakeApp whose command line
// points at that installation.
class StartupTest : public ::testing::Test {
 protected:
  // Globals are reset first so an engine or lock left by an earlier test cannot leak in. The
  // password variable is cleared so the value comes from the settings file that Installation
  // wrote. setup.ini gets the normal keys, which single tests then overwrite.
  void SetUp() override {
    ResetGlobals();
    unsetenv(kPackPasswordEnv);
    SetMessagePresenter(&presenter);
    app.exe = inst.root + "setup";
    app.params = inst.Params();
    inst.WriteIni(inst.NormalKeys());
  }
  // The presenter is unhooked before the fixture and its presenter member are destroyed. The
  // globals are reset again so the next test starts from the defaults.
  void TearDown() override {
    SetMessagePresenter(nullptr);
    unsetenv(kPackPasswordEnv);
    ResetGlobals();
  }
  // LoadStartupParams; "" when it returned, else the error message.
  std::string Load(bool& result) {
    // Set before the call so a throwing LoadStartupParams leaves it false. Only std::exception is
    // caught, so any other throw still fails the test.
    result = false;
    try {
      result = LoadStartupParams(&app);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  // Usable only after a successful Load, since it dereferences ProcessMaster.
  std::string Var(const std::string& name) {
    return ProcessMaster->ValidatorMaster()->GetVariable(name, true);
  }

  TestPlatform platform;
  // Members are built in declaration order and destroyed in reverse. So the scope takes the
  // address of a platform that already exists and ends before that platform is destroyed.
  TVxPlatformScope scope{&platform};
  ScriptedPresenter presenter;
  Installation inst;
  FakeApp app;
};

TEST_F(StartupTest, ValidStartFillsVariablesTitleAndEngine) {
  std::filesystem::copy_file("/proc/self/exe", app.exe);  // a binary carrying our file version
  bool ok = false;
  // ASSERT, because every check below reads ProcessMaster.
  ASSERT_EQ(Load(ok), "");
  ASSERT_TRUE(ok);
  ASSERT_TRUE(ProcessMaster);
  EXPECT_EQ(ProcessMaster->MyApplication(), &app);
  EXPECT_EQ(Var("SetupAppName"), "Programa de actualización");
  EXPECT_EQ(Var("ExeName"), "setup");
  // inst.root already ends in "/", so ExePath keeps the trailing separator.
  EXPECT_EQ(Var("ExePath"), inst.root);
  EXPECT_EQ(Var("UpdateExeFile"), inst.root + "setup");
  EXPECT_EQ(Var("EMPRESA"), "Brevant");
  EXPECT_EQ(Var("APLICACION"), "Nóminas");
  EXPECT_EQ(Var("SetupAppVersion"), VX_FILE_VERSION);
  // The title joins SetupAppName with the appemp and appnom keys of NormalKeys.
  EXPECT_EQ(app.title, "Programa de actualización de Brevant Nóminas");
  // Every parameter after the program itself, each quoted and separated by single blanks, as
  // BuildStartupParams builds it.
  EXPECT_EQ(Var("StartupParams"),
            "\"05.10\" \"" + inst.client + "\" \"AB-12-34\" \"" + inst.server + "\" \"05.10\"");
  // The option variables exist even when the command line names none, each with an empty value.
  for (const char* option : {"NOWAIT", "RECURSIVE", "REBOOT", "NOOVERWRITE", "CHECKVERSION"}) {
    EXPECT_TRUE(ProcessMaster->ValidatorMaster()->HasVariable(option)) << option;
    EXPECT_EQ(Var(option), "") << option;
  }
  // The value comes from the settings file Installation wrote, since SetUp cleared the environment
  // variable.
  EXPECT_EQ(ProcessMaster->Settings().PackPassword, "Test-Pack-Pass-0001");
}

// The first parameter, the program, is dropped. For {"setup","6.01","X"} each remaining one
// becomes "\"6.01\" " and "\"X\" ", and the trailing blank is trimmed. A lone program gives "",
// and blanks or empty values stay inside their quotes.
TEST(StartupParamsTest, EveryParameterQuotedAndFollowedByOneBlankThenTrimmed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"setup", "6.01", "X"}, "\"6.01\" \"X\""},
      {{"setup"}, ""},
      {{"setup", "con blanco", ""}, "\"con blanco\" \"\""},
  };
  for (const auto& [params, expected] : cases) EXPECT_EQ(BuildStartupParams(params), expected);
}

TEST_F(StartupTest, PackPasswordComesFromSettingsOrEnvironment) {
  struct Case {
    const char* name;
    const char* settings;  // nullptr: no settings file
    const char* env;       // nullptr: unset
    const char* expected;  // nullptr: start-up fails
  };
  const std::vector<Case> cases = {
      {"settings file", "[Settings]\nPackPassword=Desde-Fichero-0002\n", nullptr,
       "Desde-Fichero-0002"},
      {"environment wins", "[Settings]\nPackPassword=Desde-Fichero-0002\n", "Desde-Entorno-0003",
       "Desde-Entorno-0003"},
      {"environment alone", nullptr, "Desde-Entorno-0003", "Desde-Entorno-0003"},
      {"no settings", nullptr, nullptr, nullptr},
      {"empty value", "[Settings]\nPackPassword=\n", nullptr, nullptr},
      {"other section", "[Otros]\nPackPassword=x\n", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful case leaves ProcessMaster set, so each case starts from reset globals.
    ResetGlobals();
    // Installation writes a settings file; removing it first lets a nullptr settings entry mean
    // that no file exists.
    std::filesystem::remove(inst.root + kSettingsFileName);
    if (c.settings) WriteFile(inst.root + kSettingsFileName, c.settings);
    if (c.env)
      setenv(kPackPasswordEnv, c.env, 1);
    else
      unsetenv(kPackPasswordEnv);
    bool ok = false;
    const std::string error = Load(ok);
    // Missing, empty or misplaced passwords fail start-up with the generic message and leave no
    // engine behind.
    if (!c.expected) {
      EXPECT_EQ(error, kStartupInvalid);
      EXPECT_FALSE(ProcessMaster);  // no engine holds a password
      continue;
    }
    ASSERT_EQ(error, "");
    // When both are set, the environment value wins over the file.
    EXPECT_EQ(ProcessMaster->Settings().PackPassword, c.expected);
    // The password is no variable: nothing can substitute or show it.
    for (const auto& value : ProcessMaster->ValidatorMaster()->GetVariableValues())
      EXPECT_EQ(value.find(c.expected), std::string::npos) << value;
  }
}

TEST_F(StartupTest, MissingSettingNamesTheSettingButNotAValue) {
  std::filesystem::remove(inst.root + kSettingsFileName);
  try {
    ReadPackPassword(inst.root);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("PackPassword"), std::string::npos) << e.what();
  }
}

// The command lines are: the program alone, three parameters, six whose last version differs from
// the second, and six plus a seventh. Each must reach the caller as kStartupInvalid with no engine
// left.
TEST_F(StartupTest, EveryFailureBecomesTheGenericMessage) {
  const std::vector<std::vector<std::string>> commandLines = {
      {app.exe},
      {app.exe, "6.01", "X"},
      {app.exe, "05.10", inst.client, "X", inst.server, "06.10"},
      {app.exe, "05.10", inst.client, "X", inst.server, "05.10", "[NADA]"},
  };
  for (const auto& params : commandLines) {
    ResetGlobals();
    app.params = params;
    bool ok = true;
    // params.size() in the message tells which command line failed.
    EXPECT_EQ(Load(ok), kStartupInvalid) << params.size();
    EXPECT_FALSE(ProcessMaster);
  }
  // A valid command line with working mode Simple and a [Code NM] section must also end in the
  // same generic message.
  ResetGlobals();
  app.params = inst.Params();
  auto keys = inst.NormalKeys();
  keys["workingmode"] = "Simple";
  inst.WriteIni(keys, "[Code NM]\nName=x\n");
  bool ok = true;
  EXPECT_EQ(Load(ok), kStartupInvalid);
}

// "(IsGlobal)" before the lock file asks for the global program lock, and lockFreeAfter makes
// TryLockFile fail busyTries times. With busy 5 and answer "A", tries 1-5 fail, one box appears
// and try 6 succeeds. With busy 10, tries 6-10 fail too, a second box appears and "C" ends
// start-up. An empty answer, a box not shown, ends it like Cancelar.
TEST_F(StartupTest, GlobalLockBoxAnswers) {
  struct Case {
    const char* name;
    int busyTries;  // TryLockFile fails this many times
    std::vector<std::string> answers;
    bool started;
    size_t boxes;
  };
  const std::vector<Case> cases = {
      {"lock free", 0, {}, true, 0},
      {"free on the fifth try", 4, {}, true, 0},
      {"Aceptar after the program closed", 5, {"A"}, true, 1},
      {"Aceptar while it still runs, then Cancelar", 10, {"A", "C"}, false, 2},
      {"Cancelar", 99, {"C"}, false, 1},
      {"a box that could not be shown", 99, {""}, false, 1},
  };
  auto keys = inst.NormalKeys();
  keys["semfile"] = "(IsGlobal)" + inst.lock;
  inst.WriteIni(keys);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGlobals();
    // The counters live on the fixture's shared platform, so each case resets them.
    platform.lockAttempts = 0;
    platform.lockFreeAfter = c.busyTries;
    platform.sleeps.clear();
    presenter.shown.clear();
    presenter.answers = c.answers;
    bool ok = !c.started;
    // A refused lock is no error: Load returns normally with false.
    EXPECT_EQ(Load(ok), "");
    EXPECT_EQ(ok, c.started);
    EXPECT_EQ(presenter.shown.size(), c.boxes);
    // The global lock handle is held exactly when start-up went on.
    EXPECT_EQ(GlobalLockHandle != nullptr, c.started);
    if (!presenter.shown.empty()) {
      const MBoxSpec& box = presenter.shown[0];
      EXPECT_EQ(box.text,
                "No se puede bloquear el acceso, el programa \"Brevant Nóminas\", que se va a "
                "actualizar está en ejecución.\rPor favor, cierre el programa y pulse en "
                "\"Aceptar\", o pulse \"Cancelar\" para cerrar este programa de actualización.");
      EXPECT_EQ(box.buttons, MBoxButtons::OKCancel);
      EXPECT_EQ(box.caption, "Programa de actualización - Error");
      // Five tries 350 ms apart before the box.
      EXPECT_EQ(std::vector<int>(platform.sleeps.begin(), platform.sleeps.begin() + 4),
                std::vector<int>(4, 350));
    }
  }
}

// HandleException keeps at most 255 characters of the message, counted as characters, not bytes.
// 300 "ñ" (600 bytes in UTF-8) become 255 "ñ", 300 "x" become 255, and 255 or fewer pass whole.
// The closing sentence follows after "\r" in one OK box with a Stop icon, and the application is
// terminated.
TEST_F(StartupTest, HandleExceptionCutsTheMessageAndEndsTheApplication) {
  // HandleException terminates the application through MyApplication, here the FakeApp.
  MyApplication = &app;
  const std::string closing = "\rEl programa no puede continuar y se cerrará.";
  struct Case {
    std::string message;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {std::string(300, 'x'), std::string(255, 'x') + closing},
      {std::string(255, 'y'), std::string(255, 'y') + closing},
      {"corto", "corto" + closing},
  };
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "ñ";
  std::string wideCut;
  for (int i = 0; i < 255; ++i) wideCut += "ñ";
  for (const auto& c : std::vector<Case>{cases[0], cases[1], cases[2], {wide, wideCut + closing}}) {
    // Cleared for each case so every case proves its own call to Terminate.
    app.terminated = false;
    presenter.shown.clear();
    HandleException(c.message);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, c.shown);
    EXPECT_EQ(presenter.shown[0].buttons, MBoxButtons::OK);
    EXPECT_EQ(presenter.shown[0].icon, MBoxIcon::Stop);
    EXPECT_TRUE(app.terminated);
  }
}

// The script's folder has a blank and its path is passed in quotes; the quotes are dropped. "dos
// tres" stays one argument and the double blank yields no empty one. While the script sleeps, the
// wait pumps the application's messages, which app.pumps counts. A program that does not exist
// gives -1.
TEST_F(StartupTest, ExecuteAndWaitDropsQuotesAndGroupsArguments) {
  const std::string script = inst.root + "dir con blanco/args.sh";
  const std::string out = inst.root + "args.txt";
  WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + out +
                        "'\nsleep 0.3\n");
  // owner_all replaces the permissions with read, write and execute for the owner, so the script
  // can run.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  MyApplication = &app;
  EXPECT_EQ(ExecuteAndWait("\"" + script + "\"", "uno \"dos tres\"  cuatro", true), 0);
  EXPECT_EQ(ReadFile(out), "uno|dos tres|cuatro|");
  EXPECT_GT(app.pumps, 0);
  EXPECT_EQ(ExecuteAndWait(inst.root + "no-such-program", "", true), -1);
}

}  // namespace
