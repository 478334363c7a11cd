// The variable table and "<name>" substitution: case rules, first spelling,
// messages, the expansion rules and its bound on self-references, and the
// start-up parameters. The checks of single values are tested in
// common_values.cpp.
#include <gtest/gtest.h>

#include <functional>

#include "common/VxError.h"
#include "support/VxChecks.h"
#include "support/VxFakeApp.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

using vxtest::ErrorOf;

// Each test gets a fresh table, already holding the folder variables the constructor defines.
class ValidatorTable : public ::testing::Test {
 protected:
  TVxValidatorMaster v;
};

TEST_F(ValidatorTable, DefinesTheSystemFoldersFirst) {
  // The constructor defines four folder variables in this order, ahead of any a caller adds, and
  // each value ends in a slash; lookups ignore case, as systemdirectory shows.
  const auto& names = v.GetVariableNames();
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "SystemDirectory");
  EXPECT_EQ(names[1], "AllUsersAppDir");
  EXPECT_EQ(names[2], "CurrentUserAppDir");
  EXPECT_EQ(names[3], "CurrentUserTempDir");
  EXPECT_EQ(v.GetVariable("systemdirectory"), TVxValidatorMaster::GetSpecialWindowsFolder(51));
  EXPECT_EQ(v.GetVariable("AllUsersAppDir"), TVxValidatorMaster::GetCommonAppDataFolder());
  EXPECT_EQ(v.GetVariable("CurrentUserAppDir"), TVxValidatorMaster::GetLocalAppDataFolder());
  EXPECT_EQ(v.GetVariable("CurrentUserTempDir"), TVxValidatorMaster::GetUserTempFolder());
  // Values are held by index in step with the names.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(v.GetVariableValues()[i].back(), '/') << names[i];
}

TEST_F(ValidatorTable, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  const size_t before = v.GetVariableNames().size();
  // Names are trimmed and matched ignoring case: the second set only replaces the value, so just
  // two entries are added and the first spelling, appCode, stays; values keep their blanks.
  v.SetVariable("  appCode ", "AB");
  v.SetVariable("APPCODE", "CD");
  v.SetVariable("value", "  keeps blanks  ");
  ASSERT_EQ(v.GetVariableNames().size(), before + 2);
  EXPECT_EQ(v.GetVariableNames()[before], "appCode");
  EXPECT_EQ(v.GetVariable("appcode"), "CD");
  EXPECT_EQ(v.GetVariable(" AppCode "), "CD");
  EXPECT_EQ(v.GetVariable("VALUE"), "  keeps blanks  ");
  EXPECT_TRUE(v.HasVariable("Value"));
  EXPECT_FALSE(v.HasVariable("valu"));
  // Passing true makes a missing name answer empty instead of raising.
  EXPECT_EQ(v.GetVariable("missing", true), "");
}

TEST_F(ValidatorTable, RenameAndDelete) {
  v.SetVariable("old", "1");
  v.SetVariable("other", "2");
  // The old name is matched ignoring case, the new one is trimmed, and the entry keeps its place
  // ahead of other.
  v.RenameVariable("OLD", " New ");
  EXPECT_FALSE(v.HasVariable("old"));
  EXPECT_EQ(v.GetVariable("new"), "1");
  EXPECT_EQ(v.GetVariableNames()[v.GetVariableNames().size() - 2], "New");
  // Renaming onto an existing name leaves two; lookups find the first.
  v.RenameVariable("other", "NEW");
  EXPECT_EQ(v.GetVariable("new"), "1");
  v.DeleteVariable("new");
  EXPECT_EQ(v.GetVariable("new"), "2");
  v.DeleteVariable("new");
  EXPECT_FALSE(v.HasVariable("new"));
  // After renames and deletes, names and values still have the same length.
  EXPECT_EQ(v.GetVariableNames().size(), v.GetVariableValues().size());
}

TEST_F(ValidatorTable, Messages) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  // A missing name raises, with GetVariable's message prefixed and showing the name untrimmed, and
  // rename and delete unprefixed; an empty name on set raises nothing.
  const std::vector<Case> cases = {
      {"get", [&] { v.GetVariable(" Nope "); }, "GetVariable: Variable  Nope  no encontrada."},
      {"get silent", [&] { v.GetVariable("Nope", true); }, ""},
      {"rename", [&] { v.RenameVariable("Nope", "x"); }, "Variable Nope no encontrada."},
      {"delete", [&] { v.DeleteVariable("Nope"); }, "Variable Nope no encontrada."},
      {"set empty name", [&] { v.SetVariable("", "x"); }, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message) << c.what;
}

// ---- substitution ----

class ValidatorExpansion : public ValidatorTable {
 protected:
  // A points at B, Open holds a lone bracket, Self names itself in other case, M1 and M2 name each
  // other, and Lead reaches M1 through a text that also holds A.
  void SetUp() override {
    v.SetVariable("Name", "valor");
    v.SetVariable("A", "<B>");
    v.SetVariable("B", "texto b");
    v.SetVariable("Empty", "");
    v.SetVariable("Open", "<");
    v.SetVariable("Self", "x<self>y");
    v.SetVariable("M1", "uno <M2>");
    v.SetVariable("M2", "dos <m1>");
    v.SetVariable("Lead", "<A> y <M1>");
  }
};

TEST_F(ValidatorExpansion, ReplaceVariables) {
  struct Case {
    std::string text, result, error;
  };
  const std::string selfM1 = "La variable M1 se refiere a sí misma; no se puede sustituir.";
  // Names inside brackets are trimmed and matched ignoring case. A '>' ahead of the first '<' ends
  // the work, and after each replacement the search starts again at the front, so in <Name> >
  // <Name> only the first is replaced. A value is scanned together with the text after it, so
  // <Open>Name> becomes <Name> and then valor. Any error aborts the whole text, and the cycle
  // through Lead is reported under M1.
  const std::vector<Case> cases = {
      {"<Name>", "valor", ""},
      {"<NAME> y <name>", "valor y valor", ""},
      {"< Name >", "valor", ""},
      {"pre <A> post", "pre texto b post", ""},
      {"sin referencias", "sin referencias", ""},
      {"", "", ""},
      {"a > b <Name>", "a > b <Name>", ""},       // '>' before the first '<'
      {"x <Name", "x <Name", ""},                 // '<' without '>'
      {"<Name> > <Name>", "valor > <Name>", ""},  // the search restarts at the front
      {"<Empty>x<Empty>", "x", ""},
      {"<Open>Name>", "valor", ""},  // a reference built from a value and the text
      {"<Nope>", "", "GetVariable: Variable Nope no encontrada."},
      {"<Name> <>", "", "GetVariable: Variable  no encontrada."},
      {"<Self>", "", "La variable Self se refiere a sí misma; no se puede sustituir."},
      {"<M1>", "", selfM1},
      {"ok <Name> <Lead>", "", selfM1},
  };
  for (const auto& c : cases) {
    std::string got;
    EXPECT_EQ(ErrorOf([&] { got = v.ReplaceVariables(c.text); }), c.error) << c.text;
    // The result is only meaningful when no error was raised.
    if (c.error.empty()) {
      EXPECT_EQ(got, c.result) << c.text;
    }
  }
}

TEST_F(ValidatorExpansion, LongFiniteChainsExpand) {
  // A chain of 501 links, each value naming the next, still expands to its end.
  for (int i = 0; i < 500; ++i)
    v.SetVariable("V" + std::to_string(i), "<V" + std::to_string(i + 1) + ">");
  v.SetVariable("V500", "fin");
  EXPECT_EQ(v.ReplaceVariables("[<V0>]"), "[fin]");
  // The same variable used many times side by side is no self-reference.
  v.SetVariable("Twice", "<Name><Name>");
  v.SetVariable("Four", "<Twice>-<Twice>");
  EXPECT_EQ(v.ReplaceVariables("<Four>"), "valorvalor-valorvalor");
}

TEST_F(ValidatorExpansion, RunawayExpansionIsRefused) {
  // Each level multiplies the text by ten: finite, but past any sensible size.
  v.SetVariable("G0", std::string(2000, 'x'));
  for (int level = 1; level <= 3; ++level) {
    std::string value;
    for (int i = 0; i < 10; ++i) value += "<G" + std::to_string(level - 1) + ">";
    v.SetVariable("G" + std::to_string(level), value);
  }
  EXPECT_EQ(v.ReplaceVariables("<G2>").size(), 200000u);
  const std::string error = ErrorOf([&] { v.ReplaceVariables("<G3>"); });
  EXPECT_EQ(error.rfind("La variable G", 0), 0u) << error;
  EXPECT_NE(error.find("no se puede sustituir"), std::string::npos) << error;
  // Too many references in one text.
  std::string many;
  // Exactly kMaxExpansionRounds references to an empty value still expand to nothing; one more
  // raises.
  for (int i = 0; i < TVxValidatorMaster::kMaxExpansionRounds; ++i) many += "<Empty>";
  EXPECT_EQ(v.ReplaceVariables(many), "");
  EXPECT_NE(ErrorOf([&] { v.ReplaceVariables(many + "<Empty>"); }), "");
}

TEST_F(ValidatorExpansion, ReplaceOneVariable) {
  struct Case {
    std::string name, text, result;
    bool found;
    std::string error;
  };
  // Only references to the given name, trimmed and matched ignoring case, are replaced, and the
  // answer tells whether any was; references to other names inside an inserted value stay. The
  // same '>' rule stops the scan, a name with no reference raises nothing, a referenced missing
  // variable raises with its name in capitals, and on any error the text is left as given. After
  // an empty value the scan keeps its place, so adjacent references are all removed.
  const std::vector<Case> cases = {
      {"Name", "a <name> b <Other> <NAME>", "a valor b <Other> valor", true, ""},
      {" name ", "<Name>", "valor", true, ""},
      {"Name", "nada", "nada", false, ""},
      {"Name", "> <Name>", "> <Name>", false, ""},
      {"A", "<A>", "<B>", true, ""},  // only references to A are expanded
      {"Nope", "<Other>", "<Other>", false, ""},
      {"Nope", "x <nope>", "x <nope>", false, "GetVariable: Variable NOPE no encontrada."},
      {"Self", "keep <SELF>", "keep <SELF>", false,
       "La variable Self se refiere a sí misma; no se puede sustituir."},
      // A reference written right after an empty value is not skipped.
      {"Empty", "<Empty><Empty>", "", true, ""},
      {"empty", "a<EMPTY><empty><Empty>b", "ab", true, ""},
      {"Empty", "<Empty>< Empty ><Other>", "<Other>", true, ""},
      {"Name", "<Name><Name>", "valorvalor", true, ""},
      // The scan resumes at the inserted value: a reference it forms with the
      // text after it is its own variable again, and the bound stops it.
      {"Open", "<Open>Open>", "<Open>Open>", false,
       "La variable Open se refiere a sí misma; no se puede sustituir."},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy and found reset, since the call changes text in place and
    // may raise before setting found.
    std::string text = c.text;
    bool found = false;
    EXPECT_EQ(ErrorOf([&] { found = v.ReplaceOneVariable(c.name, text); }), c.error) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
    EXPECT_EQ(found, c.found) << c.text;
  }
}

TEST_F(ValidatorExpansion, ReplaceVariableAndReplaceText) {
  struct Case {
    bool withTempPath;
    std::string text, name, value, result;
    bool changed;
  };
  // The value @EMPTY@, in exactly those capitals, inserts UpdateTempPath's value and changes
  // nothing when that variable is absent; the name is matched ignoring case, and replacing a
  // reference with itself reports no change.
  const std::vector<Case> cases = {
      {true, "cd <UpdateTempPath>x", "UpdateTempPath", "@EMPTY@", "cd /tmp/u/x", true},
      {false, "cd <UpdateTempPath>x", "UpdateTempPath", "@EMPTY@", "cd <UpdateTempPath>x", false},
      {false, "<a> y <A>", "a", "z", "z y z", true},
      {false, "<a>", "a", "@empty@", "@empty@", true},  // only the exact marker
      {false, "nada", "a", "z", "nada", false},
      {false, "<a>", "a", "<a>", "<a>", false},
  };
  for (const auto& c : cases) {
    // The fixture table persists across cases, so UpdateTempPath is set or removed for each one.
    if (c.withTempPath)
      v.SetVariable("UpdateTempPath", "/tmp/u/");
    else if (v.HasVariable("UpdateTempPath"))
      v.DeleteVariable("UpdateTempPath");
    std::string text = c.text;
    EXPECT_EQ(v.ReplaceVariable(text, c.name, c.value), c.changed) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }

  struct TextCase {
    std::string text, find, with, result;
    bool changed;
  };
  // ReplaceText finds the text ignoring case, replaces every match, and answers true only when the
  // text differs afterwards, so B to b in abc and an empty search both give false.
  const std::vector<TextCase> texts = {
      {"COPIAR <ServerDir>a", "serverdir", "ABServerDir", "COPIAR <ABServerDir>a", true},
      {"aXbxc", "x", "-", "a-b-c", true},
      {"abc", "", "-", "abc", false},
      {"abc", "z", "-", "abc", false},
      {"abc", "B", "b", "abc", false},
  };
  for (const auto& c : texts) {
    std::string text = c.text;
    EXPECT_EQ(TVxValidatorMaster::ReplaceText(text, c.find, c.with), c.changed) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

// ---- value checks ----

TEST(ValidatorValues, ObtenerParametro) {
  // Parameter 0 is the program path; the others are trimmed but keep their inner blanks.
  vxtest::FakeApp app({"/opt/brevant/setup", " 05.10 ", "/srv/app dir/"});
  TVxValidatorMaster withApp(&app);
  TVxValidatorMaster without;
  struct Case {
    TVxValidatorMaster* v;
    int n;
    std::string result, error;
  };
  // Numbers outside the list raise with the number; with no application only parameter 0 exists,
  // and it is the platform's executable path.
  const std::vector<Case> cases = {
      {&withApp, 0, "/opt/brevant/setup", ""},
      {&withApp, 1, "05.10", ""},
      {&withApp, 2, "/srv/app dir/", ""},
      {&withApp, 3, "", "ObtenerParametro: El número de parámetro (3) no existe."},
      {&withApp, -1, "", "ObtenerParametro: El número de parámetro (-1) no existe."},
      {&without, 0, Platform().ExecutablePath(), ""},
      {&without, 1, "", "ObtenerParametro: El número de parámetro (1) no existe."},
  };
  for (const auto& c : cases) {
    std::string got;
    EXPECT_EQ(ErrorOf([&] { got = c.v->ObtenerParametro(c.n); }), c.error) << c.n;
    EXPECT_EQ(got, c.result) << c.n;
  }
  // The program path keeps its trailing slash and the name is the last part alone.
  EXPECT_EQ(withApp.GetProgramPath(), "/opt/brevant/");
  EXPECT_EQ(withApp.GetProgramName(), "setup");
}

}  // namespace
}  // namespace vx
