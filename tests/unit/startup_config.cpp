// The configuration reader and the start-up parameters, as tables of
// configuration files and command lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "common/VxText.h"
#include "startup/Setup.h"
#include "startup/uVxConfig.h"
#include "support/VxEngineRun.h"
#include "validator/uVxValidatorMaster.h"

using namespace vx;
using namespace vxtest;

namespace {

// Marker in an expected variable map: the variable must be undefined, not merely equal to this
// text.
constexpr const char* kUnset = "<unset>";
// HKLM key under which the vdfkey test stores FileListPath and VDF.
const std::string kTabins = "Software\\Data Access Corporation\\Visual DataFlex\\5\\TABINS";

// One table row, filled positionally. The keys are overrides applied on top of inst.NormalKeys().
// Each text field except the name and error passes through Subst before use.
struct ConfigCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> keys = {};  // nullopt removes the key
  // After the program; empty: "05.10 {client} AB-12-34 {server} 05.10".
  std::vector<std::string> params = {};
  // Text added to the INI after the keys. The working-mode rows use it for their [Code NM] program
  // section.
  std::string extraIni = "";
  const char* error = nullptr;                   // expected part of the error; nullptr: accepted
  std::map<std::string, std::string> vars = {};  // expected variables (kUnset: undefined)
  // Expected WorkingMode after a successful read; not checked when an error is expected.
  TWorkingMode mode = wmNormal;
};

// Globals are reset on both sides of each test, and messages go to a scripted presenter. The scope
// installs the test platform for the fixture's life. Members are built in declaration order, so
// platform exists before scope refers to it, and scope is destroyed first.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    SetMessagePresenter(&presenter);
  }
  // Undoes SetUp in reverse order.
  void TearDown() override {
    SetMessagePresenter(nullptr);
    ResetGlobals();
  }
  // Replaces the placeholders with this installation's folders. For example, "{server}prog"
  // becomes inst.server + "prog".
  std::string Subst(std::string s) const {
    s = ReplaceAll(s, "{root}", inst.root);
    s = ReplaceAll(s, "{server}", inst.server);
    s = ReplaceAll(s, "{client}", inst.client);
    s = ReplaceAll(s, "{lock}", inst.lock);
    return s;
  }
  // Builds the INI from the normal keys: an override replaces a key, and nullopt erases it. The
  // program path is root + "setup", which gives the program name used in "-ksetup" below.
  // Parameters always start with the program. With no row parameters, the installation's own
  // parameters are copied, skipping the program.
  void Prepare(const ConfigCase& c) {
    auto keys = inst.NormalKeys();
    for (const auto& [k, v] : c.keys) {
      if (v)
        keys[k] = Subst(*v);
      else
        keys.erase(k);
    }
    inst.WriteIni(keys, Subst(c.extraIni));
    app.exe = inst.root + "setup";
    app.params = {app.exe};
    if (c.params.empty()) {
      for (const auto& p : inst.Params())
        if (p != app.exe) app.params.push_back(p);
    } else {
      for (const auto& p : c.params) app.params.push_back(Subst(p));
    }
  }
  // Reads the configuration as the start-up does; the detailed error is kept.
  bool Read(std::string& error) {
    // A fresh validator per read keeps variables from an earlier read out of this one. ExeName and
    // ExePath are set before reading, as the start-up does.
    validator = std::make_unique<TVxValidatorMaster>(&app);
    validator->SetVariable("ExeName", validator->GetProgramName());
    validator->SetVariable("ExePath", validator->GetProgramPath());
    // A thrown error becomes false with its message. A plain false return leaves error empty,
    // which the second-instance test relies on.
    try {
      return LeerFicheroINICFG(&app, validator.get());
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  // An expected error needs a failed read, a message containing c.error, and the
  // "LeerFicheroINICFG: " prefix; variables are then skipped. On success, the mode is checked and
  // then every listed variable, each compared after placeholder substitution.
  void Check(const ConfigCase& c) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    std::string error;
    const bool ok = Read(error);
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.rfind("LeerFicheroINICFG: ", 0), 0u) << error;
      return;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(WorkingMode, c.mode);
    for (const auto& [name, value] : c.vars) {
      if (value == kUnset)
        EXPECT_FALSE(validator->HasVariable(name)) << name;
      else
        EXPECT_EQ(validator->GetVariable(name, true), Subst(value)) << name;
    }
  }

  TestPlatform platform;
  // Declared after platform so it can point at an already-built object.
  TVxPlatformScope scope{&platform};
  ScriptedPresenter presenter;
  Installation inst;
  FakeApp app;
  std::unique_ptr<TVxValidatorMaster> validator;
};

// Defaults come from parameters "05.10 {client} AB-12-34 {server} 05.10". CodGar drops the dashes
// (AB-12-34 gives AB1234), and versions keep two-digit parts. appcode is trimmed and upper-cased,
// and three letters are refused. Angle-bracket names are replaced in web page keys but not in
// usepacks. An unknown name fails and is named in the error.
TEST_F(ConfigTest, NormalModeKeysDefaultsAndErrors) {
  const std::vector<ConfigCase> cases = {
      {"defaults",
       {},
       {},
       "",
       nullptr,
       {{"usepacks", "False"},
        {"appcode", "NM"},
        {"appnom", "Nóminas"},
        {"appemp", "Brevant"},
        {"exefile", "{server}prog"},
        {"verfile", "{server}version.txt"},
        {"semfile", "{lock}"},
        {"updatepath", "{root}packs/"},
        {"updateundopath", "{root}undo/"},
        {"appdb", ""},
        {"WEBPAGENAME", ""},
        {"WEBPAGEURL", ""},
        {"IsGlobal", kUnset},
        {"vdfkey", kUnset},
        {"TablasServerDir", kUnset},
        {"TablasClientDir", kUnset},
        {"MSDEDataBase", kUnset},
        {"ServerVer", "05.10"},
        {"ClientVer", "05.10"},
        {"ClientDir", "{client}"},
        {"ServerDir", "{server}"},
        {"CodGar", "AB1234"},
        {"Connection", "[ASKUSER]"}}},
      {"unknown variable in a value",
       {{"webpagename", "web de <NOEXISTE>"}},
       {},
       "",
       "NOEXISTE",
       {}},
      {"web page keys replaced",
       {{"webpagename", "Web <appcode>"}, {"webpageurl", "https://x/<appcode>"}},
       {},
       "",
       nullptr,
       {{"WEBPAGENAME", "Web NM"}, {"WEBPAGEURL", "https://x/NM"}}},
      {"usepacks kept as written", {{"usepacks", "<x>"}}, {}, "", nullptr, {{"usepacks", "<x>"}}},
      {"appcode in lower case", {{"appcode", " nm "}}, {}, "", nullptr, {{"appcode", "NM"}}},
      {"appcode of three letters", {{"appcode", "NMX"}}, {}, "", "NMX", {}},
      {"appcode missing",
       {{"appcode", std::nullopt}},
       {},
       "",
       "appcode\" es obligatorio y no existe",
       {}},
      {"appnom blank", {{"appnom", "  "}}, {}, "", "appnom\" es obligatorio y esta vacío", {}},
      {"usessl not a boolean", {{"usessl", "quizá"}}, {}, "", "Valor booleano no válido", {}},
      {"exefile not there", {{"exefile", "{server}nothere"}}, {}, "", "nothere", {}},
      {"semfile not there", {{"semfile", "{server}none.lock"}}, {}, "", "none.lock", {}},
      {"(IsGlobal) alone is a file name", {{"semfile", "(IsGlobal)"}}, {}, "", "(IsGlobal)", {}},
      {"global lock file",
       {{"semfile", " (isglobal) {lock}"}},
       {},
       "",
       nullptr,
       {{"IsGlobal", "-1"}, {"semfile", "{lock}"}}},
      {"Windows paths are normalised",
       {{"exefile", "C:{server}prog"}, {"updatepath", "{root}win\\packs"}},
       {},
       "",
       nullptr,
       {{"exefile", "{server}prog"}, {"updatepath", "{root}win/packs/"}}},
      {"unusable updatepath falls back to the server folder",
       {{"updatepath", "{server}prog/x"}},
       {},
       "",
       nullptr,
       {{"updatepath", "{server}Update/UpdatePacks/"}}},
      {"unusable updateundopath falls back to the client folder",
       {{"updateundopath", "{server}prog/x"}},
       {},
       "",
       nullptr,
       {{"updateundopath", "{client}UpdateUndo/"}}},
      {"appdb file after the parameters",
       {{"appdb", "<ServerDir>version.txt"}},
       {},
       "",
       nullptr,
       {{"appdb", "{server}version.txt"}, {"MSDEDataBase", kUnset}}},
      {"appdb file not there", {{"appdb", "<ServerDir>none.db"}}, {}, "", "none.db", {}},
      {"MSDE database in lower case",
       {{"appdb", "[msde]NOMINAS"}},
       {"05.10", "{client}", "X", "{server}", "05.10", "SRV1", "[internet]"},
       "",
       nullptr,
       {{"MSDEDataBase", "NOMINAS"},
        {"appdb", "NOMINAS"},
        {"ServerName", "SRV1"},
        {"Connection", "[INTERNET]"}}},
      {"MSDE database without its server parameter",
       {{"appdb", "[MSDE]NOMINAS"}},
       {},
       "",
       "El número de parámetro (6) no existe",
       {}},
      {"MSDE marker without a name", {{"appdb", "[MSDE]"}}, {}, "", "MSDE", {}},
      {"vdfkey without runtime entries",
       {{"vdfkey", "-k<ExeName>"}},
       {},
       "",
       nullptr,
       {{"vdfkey", "-ksetup"},
        {"TablasServerDir", kAppNotFound},
        {"TablasClientDir", kAppNotFound}}},
  };
  // Each row leaves globals behind and SetUp runs once per TEST, so they are reset between rows.
  for (const auto& c : cases) {
    Check(c);
    ResetGlobals();
  }
}

// A file lacking the [Info] section is refused with a message naming it. After the file is
// removed, the read is refused too, still with the outer prefix.
TEST_F(ConfigTest, FileWithoutInfoSectionOrNoFileIsRefused) {
  Prepare({"", {}});
  WriteFile(inst.root + "setup.ini", "[Other]\nappcode=NM\n");
  std::string error;
  EXPECT_FALSE(Read(error));
  EXPECT_NE(error.find("[Info]"), std::string::npos) << error;
  std::remove((inst.root + "setup.ini").c_str());
  error.clear();
  EXPECT_FALSE(Read(error));
  EXPECT_EQ(error.rfind("LeerFicheroINICFG: ", 0), 0u) << error;
}

// Both stored Windows paths lie two levels below C:\VDF. With vdfkey set, both runtime folders
// must come out as "/VDF/".
TEST_F(ConfigTest, VdfKeyReadsTheRuntimeFoldersFromTheRegistry) {
  ASSERT_TRUE(Platform().RegWriteString(RegRoot::HKLM, kTabins, "FileListPath",
                                        "C:\\VDF\\Data\\filelist.cfg"));
  ASSERT_TRUE(Platform().RegWriteString(RegRoot::HKLM, kTabins, "VDF", "C:\\VDF\\Bin\\vdf.exe"));
  Check({"vdfkey",
         {{"vdfkey", "NOMINAS"}},
         {},
         "",
         nullptr,
         {{"vdfkey", "NOMINAS"}, {"TablasServerDir", "/VDF/"}, {"TablasClientDir", "/VDF/"}}});
}

// Parameter order: server version, client folder, code, server folder, client version, and an
// optional connection. "6.01" becomes "06.01". The connection is upper-cased, and a blank one
// means [ASKUSER]. A client version above the server's (6.10 against 6.02) is refused, and so is a
// missing fifth parameter.
TEST_F(ConfigTest, StartupParameters) {
  const std::vector<ConfigCase> cases = {
      {"five parameters ask the user",
       {},
       {"6.01", "{client}", "AB-12-34", "{server}", "6.01"},
       "",
       nullptr,
       {{"ServerVer", "06.01"},
        {"ClientVer", "06.01"},
        {"CodGar", "AB1234"},
        {"Connection", "[ASKUSER]"},
        {"ServerName", kUnset}}},
      {"sixth parameter is the connection",
       {},
       {"6.02", "{client}", "X", "{server}", "6.01", "[local]"},
       "",
       nullptr,
       {{"Connection", "[LOCAL]"}, {"ServerVer", "06.02"}, {"ClientVer", "06.01"}}},
      {"empty connection",
       {},
       {"6.02", "{client}", "X", "{server}", "6.01", " "},
       "",
       nullptr,
       {{"Connection", "[ASKUSER]"}}},
      {"unknown connection",
       {},
       {"6.02", "{client}", "X", "{server}", "6.01", "[LAN]"},
       "",
       "[LAN]",
       {}},
      {"client above server", {}, {"6.02", "{client}", "X", "{server}", "6.10"}, "", "6.10", {}},
      {"invalid server version", {}, {"seis", "{client}", "X", "{server}", "6.01"}, "", "seis", {}},
      {"invalid client version", {}, {"6.02", "{client}", "X", "{server}", "6.x"}, "", "6.x", {}},
      {"client folder missing",
       {},
       {"6.02", "{root}nofolder", "X", "{server}", "6.01"},
       "",
       "nofolder",
       {}},
      {"server folder missing",
       {},
       {"6.02", "{client}", "X", "{root}nofolder", "6.01"},
       "",
       "nofolder",
       {}},
      {"only four parameters",
       {},
       {"6.02", "{client}", "X", "{server}"},
       "",
       "El número de parámetro (5) no existe",
       {}},
      {"Windows folders",
       {},
       {"6.02", "C:{client}", "X", "{server}", "6.01"},
       "",
       nullptr,
       {{"ClientDir", "{client}"}}},
  };
  // Reset between rows, as in the normal-mode table.
  for (const auto& c : cases) {
    Check(c);
    ResetGlobals();
  }
  // Backslashes inside a folder parameter.
  Prepare(
      {"backslashes", {}, {"6.02", ReplaceAll(inst.client, "/", "\\"), "X", "{server}", "6.01"}});
  // The client folder was given with backslashes and no placeholder; it must read back in slash
  // form, equal to inst.client.
  std::string error;
  ASSERT_TRUE(Read(error)) << error;
  EXPECT_EQ(validator->GetVariable("ClientDir"), inst.client);
}

// The error names the failing check after the outer prefix.
TEST_F(ConfigTest, ParameterErrorsNameTheirCheck) {
  Prepare({"", {}, {"6.02", "{client}", "X", "{server}", "6.10"}});
  std::string error;
  EXPECT_FALSE(Read(error));
  EXPECT_EQ(error.rfind("LeerFicheroINICFG: CheckParamsModoNormal: ", 0), 0u) << error;
}

TEST_F(ConfigTest, WorkingModes) {
  const std::string program =
      "[Code NM]\nName=Nóminas\nKey=HKLM\\Software\\Brevant\\NM\nValServer=Server\n"
      "ValClient=Client\nVersionFile={server}version.txt\nMinVersion=5.1\nMaxVersion=6.0\n"
      "Semaforo={lock}\n";
  ASSERT_TRUE(
      Platform().RegWriteString(RegRoot::HKLM, "Software\\Brevant\\NM", "Server",
                                "C:" + ReplaceAll(inst.server, "/", "\\") + "bin\\prog.exe"));
  const std::vector<ConfigCase> cases = {
      {"simple in lower case with a blank",
       {{"workingmode", " simple "}},
       {},
       program,
       nullptr,
       {{"appnom", ""},
        {"appcode", "Simple"},
        {"updatepath", "{root}Working/"},
        {"updateundopath", "{root}UpdateUndo/"},
        {"NMCode", "NM"},
        {"NMSEMID", "-1"},
        {"NMName", "Nóminas"},
        {"NMServerDir", "{server}"},
        {"NMClientDir", kAppNotFound},
        {"NMCurrentVersion", "05.10"},
        {"NMMinVersion", "05.01"},
        {"NMMaxVersion", "06.00"},
        {"NMSemaforo", "{lock}"},
        {"NMInstallNotFound", ""},
        {"ServerVer", kUnset}},
       wmSimple},
      {"Simplex is the single-program mode",
       {{"workingmode", "Simplex"}, {"ExeName", "prog.exe"}},
       {"[close]"},
       program,
       nullptr,
       {{"appcode", "NM"},
        {"NMServerDir", "{server}bin/"},
        {"CommandToRunOnExit", "\"{server}bin/prog.exe\""}},
       wmSingleProgram},
      {"a section named Code alone is no program",
       {{"workingmode", "Simple"}},
       {},
       "[Code]\nName=x\n",
       "ningún programa",
       {}},
      {"inverted version range",
       {{"workingmode", "Simple"}},
       {},
       ReplaceAll(program, "MinVersion=5.1", "MinVersion=6.5"),
       "06.05",
       {}},
      {"missing program key",
       {{"workingmode", "Simple"}},
       {},
       ReplaceAll(program, "ValClient=Client\n", ""),
       "ValClient",
       {}},
  };
  // Simple mode must leave exactly one code, NM, and no close after update. The Simplex row, run
  // with the single parameter "[close]", must set CloseAfterUpdate.
  for (const auto& c : cases) {
    Check(c);
    if (!c.error && c.mode == wmSimple) {
      EXPECT_EQ(AppCodes, std::vector<std::string>{"NM"});
      EXPECT_FALSE(CloseAfterUpdate);
    }
    if (!c.error && c.mode == wmSingleProgram) {
      EXPECT_TRUE(CloseAfterUpdate);
    }
    ResetGlobals();
  }
}

// The named mutex is already held, as by another instance. The read must fail with no error text,
// no lock-file attempt and no message shown.
TEST_F(ConfigTest, SecondInstanceEndsQuietlyBeforeTouchingTheLockFile) {
  Prepare({"", {{"semfile", "(IsGlobal){lock}"}}});
  platform.heldMutexes.insert("NM.Semaforo.Brevant.ProgramaDeActualizacion");
  std::string error;
  EXPECT_FALSE(Read(error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(platform.lockAttempts, 0);
  EXPECT_TRUE(presenter.shown.empty());
}

// A mutex that cannot be created still lets the read succeed.
TEST_F(ConfigTest, AMutexThatCannotBeCreatedIsNoObstacle) {
  Prepare({"", {}});
  platform.mutexFails = true;
  std::string error;
  EXPECT_TRUE(Read(error)) << error;
}

// After a successful read the mutex stays held, and it is released only by ReleaseProcessState.
TEST_F(ConfigTest, TheMutexIsHeldUntilProcessEnd) {
  Prepare({"", {}});
  std::string error;
  ASSERT_TRUE(Read(error)) << error;
  EXPECT_EQ(platform.heldMutexes.count("NM.Semaforo.Brevant.ProgramaDeActualizacion"), 1u);
  ReleaseProcessState();
  EXPECT_TRUE(platform.heldMutexes.empty());
}

}  // namespace
