// The run log: line format, file name beside the program, the records each
// interface operation writes, and what happens when it cannot be saved.
#include <gtest/gtest.h>

#include <regex>

#include "common/VxText.h"
#include "support/VxEngineRun.h"

using namespace vx;
using namespace vxtest;

namespace {

// Builds a time_t from local calendar fields. tm_mon counts from zero and tm_year from 1900, so
// (5, 3, 2024, ...) becomes tm_mon 2 and tm_year 124. tm_isdst = -1 lets mktime choose daylight
// saving, so the formatted record shows the same wall-clock fields in any season.
std::time_t LocalTime(int d, int m, int y, int hh, int mm, int ss) {
  std::tm t{};
  t.tm_mday = d;
  t.tm_mon = m - 1;
  t.tm_year = y - 1900;
  t.tm_hour = hh;
  t.tm_min = mm;
  t.tm_sec = ss;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The expected line is "[dd/mm/yyyy hh:mm:ss]CODE>text\r\n", with the day before the month. The
// '>' separator is added once and nothing in the code or text is escaped. So the code "A>B" with
// the text "x > y" gives "A>>B>x > y", and an empty text still ends in "\r\n".
TEST(RunLogTest, LineFormat) {
  const std::time_t when = LocalTime(5, 3, 2024, 7, 8, 9);
  const std::vector<std::pair<TVxRunLog::Record, std::string>> cases = {
      {{when, "COM", "Copiando ñandú"}, "[05/03/2024 07:08:09]COM>Copiando ñandú\r\n"},
      {{when, "A>B", "x > y"}, "[05/03/2024 07:08:09]A>>B>x > y\r\n"},
      {{when, ">>", ""}, "[05/03/2024 07:08:09]>>>>>\r\n"},
      {{LocalTime(31, 12, 1999, 23, 59, 58), "FIN", "Result: 0"},
       "[31/12/1999 23:59:58]FIN>Result: 0\r\n"},
  };
  for (const auto& [record, line] : cases) EXPECT_EQ(TVxRunLog::FormatRecord(record), line);
}

// A long run's log (many records, one longer than the blocks it is kept in)
// is saved exactly as its records, in order.
TEST(RunLogTest, ALongLogIsSavedRecordByRecord) {
  // The timestamp moves on one second every seven records (i / 7), and the code alternates between
  // LOG and COM. Record 1500 is 100 KiB. Since the expected text is FormatRecord applied to each
  // record in turn, both Text() and the saved file must be a plain concatenation, with no
  // separator or limit between records.
  const std::time_t first = LocalTime(1, 2, 2025, 3, 4, 5);
  TVxRunLog log;
  std::string expected;
  for (int i = 0; i < 4000; ++i) {
    const TVxRunLog::Record r{
        first + i / 7, i % 2 ? "COM" : "LOG",
        i == 1500 ? std::string(100 * 1024, 'x') : "Copiar: /a/f" + std::to_string(i) + " a /b/f"};
    log.Add(r.when, r.code, r.text);
    expected += TVxRunLog::FormatRecord(r);
  }
  EXPECT_EQ(log.Text(), expected);
  const std::string path = MakeTempDir("log") + "long.log";
  log.SaveToFile(path);
  EXPECT_EQ(ReadFile(path), expected);
}

// Saving over a longer existing file must leave only the new line, so the file is replaced, not
// overwritten in place. A missing folder throws, and the test platform's DiskFullAt(1) setting
// also makes the save throw rather than return quietly.
TEST(RunLogTest, SavingReplacesTheFileAndFailsLoudly) {
  const std::string dir = MakeTempDir("log");
  WriteFile(dir + "a.log", "old content that is longer than the new one\r\n");
  TVxRunLog log;
  log.Add(LocalTime(1, 2, 2025, 3, 4, 5), "LOG", "uno");
  log.SaveToFile(dir + "a.log");
  EXPECT_EQ(ReadFile(dir + "a.log"), "[01/02/2025 03:04:05]LOG>uno\r\n");
  EXPECT_THROW(log.SaveToFile(dir + "no/such/folder/a.log"), std::exception);
  TestPlatform platform;
  TVxPlatformScope scope(&platform);
  platform.DiskFullAt(1);
  EXPECT_THROW(log.SaveToFile(dir + "b.log"), std::exception);
}

// LogMachinePart falls back in order: the machine name, then the login name, then a decimal number
// of 1 to 10 digits that is at most 2147483646.
TEST(RunLogTest, MachinePartOfTheFileName) {
  TestPlatform platform;
  TVxPlatformScope scope(&platform);
  platform.machineName = "servidor";
  EXPECT_EQ(LogMachinePart(), "servidor");
  platform.machineName = "";
  platform.loginName = "maria";
  EXPECT_EQ(LogMachinePart(), "maria");
  platform.loginName = "";
  const std::string random = LogMachinePart();
  EXPECT_TRUE(std::regex_match(random, std::regex("[0-9]{1,10}"))) << random;
  EXPECT_LE(std::stoll(random), 2147483646LL);
}

// The scripted search calls every interface operation once, and the run then ends rcCancelled
// through UserCancel. The expected codes show the trimming. A '\r' in a message is dropped
// ("Primera\rSegunda" becomes "PrimeraSegunda"), and a title's leading '\r' is removed. An empty
// title, an empty answer and a status starting with '@' write no record.
TEST(RunLogTest, EveryInterfaceOperationWritesItsRecord) {
  EngineRun run;
  run.form.responses[pmQuestion] = "[INTERNET]";
  run.engine.onFindPack = [](TestEngine& e, bool) {
    e.SetVariable("LastText", "");
    e.SetVariable("lblMsgPre", "Primera\rSegunda");
    e.SetMode(pmQuestion);
    e.UserNext(true);
    std::string answer;
    e.GetResponse(pmQuestion, answer);
    e.GetResponse(pmCode, answer);  // an empty answer writes nothing
    e.SetMode(pmCode);
    e.SetMode(pmProgress);
    e.SetTitle("\rBuscando");
    e.SetTitle("");
    e.ShowStatus("Estado normal");
    e.ShowStatus("@Copiando... (50 %)");
    e.ShowDetail("detalle");
    e.WriteLog("libre");
    e.OptionNext("--source");
    e.UserCannotAnswer("Sin terminal.");
    mBox(nullptr, "Uno\rDos", "ACC", answer, "", "V");
    e.UserCancel(true);
  };
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
  std::string codes;
  // Every line of the log must match the record format. Only its code and text are kept, so the
  // comparison below does not depend on the clock.
  for (const std::string& line : SplitLines(run.Log())) {
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(line, m, std::regex(R"(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\]([A-Z]+)>(.*))")))
        << line;
    codes += m[1].str() + ">" + m[2].str() + "\n";
  }
  EXPECT_EQ(codes,
            "ACT>Comprobando configuración\n"
            "MOD>PrimeraSegunda\n"
            "DET>(Mensaje: PrimeraSegunda)\n"
            "USR>El usuario pulsa \"Siguiente\".\n"
            "COM>Continuando...\n"
            "DET>(Respuesta: [INTERNET])\n"
            "RES>[INTERNET]\n"
            "MOD>Preguntar código de actualización\n"
            "DET>(Mensaje: Preguntar código de actualización)\n"
            "TIT>Buscando\n"
            "DET>{Buscando}\n"
            "COM>Estado normal\n"
            "DET>detalle\n"
            "LOG>libre\n"
            "LOG>Respuesta dada por la opción --source.\n"
            "LOG>Nadie puede responder a la pregunta. Sin terminal.\n"
            "BOX>Programa de actualización - Aviso: Uno Dos (Respuesta: Cancelar)\n"
            "USR>El usuario pulsa \"Cancelar\".\n"
            "COM>Cancelando...\n"
            "MOD>El proceso ha sido cancelado por el usuario.\n"
            "LOG>La versión actual de su programa es 05.10.\n"
            "FIN>Result: -1\n");
  // The window still sees the progress line and both titles.
  EXPECT_TRUE(run.form.Has("status:@Copiando... (50 %)"));
  // The form receives the raw strings even where the log trims or omits them.
  EXPECT_TRUE(run.form.Has("title:\rBuscando"));
  EXPECT_TRUE(run.form.Has("title:"));
  EXPECT_TRUE(run.form.Has("mode:2"));
}

// The log file is named "<ExeName>_<machine part>.log". With no machine name, the login name
// "pepe" supplies the part.
TEST(RunLogTest, TheLogIsNamedAfterTheProgramAndTheMachine) {
  EngineRun run;
  run.platform.machineName = "";
  run.platform.loginName = "pepe";
  run.engine.RunProcess();
  EXPECT_TRUE(Exists(run.root + "setup_pepe.log"));
}

// ExePath points to a missing folder, so the log save fails. The run still returns rcCurrent and
// shows exactly one warning box, whose text starts with the save error.
TEST(RunLogTest, ALogThatCannotBeSavedOnlyWarns) {
  EngineRun run;
  run.engine.SetVariable("ExePath", run.root + "no-such-folder/");
  EXPECT_EQ(run.engine.RunProcess(), rcCurrent);
  ASSERT_EQ(run.presenter.shown.size(), 1u);
  const MBoxSpec& box = run.presenter.shown[0];
  EXPECT_EQ(box.text.rfind("No se han podido guardar el fichero de LOG.\rError: ", 0), 0u)
      << box.text;
  EXPECT_NE(
      box.text.find("\rEste no es un error grave, y no afecta en nada al resultado del proceso."),
      std::string::npos);
  EXPECT_EQ(box.caption, "Programa de actualización - Aviso");
}

// Before writing, the existing log is renamed to ".1" and replaces the older ".1". The new log
// holds this run, which ends with "FIN>Result: 0".
TEST(RunLogTest, ThePreviousRunsLogIsKept) {
  EngineRun run;
  WriteFile(run.LogPath() + ".1", "la más antigua");
  WriteFile(run.LogPath(), "la anterior");
  EXPECT_EQ(run.engine.RunProcess(), rcCurrent);
  EXPECT_EQ(ReadFile(run.LogPath() + ".1"), "la anterior");
  EXPECT_NE(run.Log().find("]FIN>Result: 0\r\n"), std::string::npos) << run.Log();
}

// With ExePath deleted, the log goes beside app.exe (root + "setup"), so it is root +
// "setup_equipo1.log".
TEST(RunLogTest, WithoutProgramVariablesTheLogGoesBesideTheExecutable) {
  EngineRun run;
  run.engine.ValidatorMaster()->DeleteVariable("ExePath");
  run.engine.RunProcess();
  EXPECT_TRUE(Exists(run.root + "setup_equipo1.log"));
}

}  // namespace
