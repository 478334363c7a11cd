// Single values: switches inside a text, boolean words, connection kinds,
// program codes and configuration values that may be mandatory.
#include <gtest/gtest.h>

#include <functional>

#include "common/VxError.h"
#include "common/VxIniFile.h"
#include "common/VxValues.h"

namespace vx {
namespace {

// Message of the error f raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& f) {
  // Only EVxError is caught here, so any other exception thrown by f leaves the test body and
  // fails the test instead of being compared as a message.
  try {
    f();
  } catch (const EVxError& e) {
    // The message is compared word for word with the tables below, so any change to the wording of
    // an error breaks those rows.
    return e.what();
  }
  return "";
}

// The cases show the rules that ExtractSwitch must keep. The letter matches regardless of case, so
// "r" finds "/R". Every form of the switch is cut out of the text, and the blanks around it are
// left in place. A trailing "-" sets the state false, while "+" or nothing sets it true. With both
// "/R" and "/R-" present, the state ends true in either order. When nothing is found the state
// keeps its old value, and an empty letter never finds anything.
TEST(CommonValues, ExtractSwitch) {
  struct Case {
    std::string text, letter;
    bool stateBefore;
    std::string result;
    bool found, stateAfter;
  };
  const std::vector<Case> cases = {
      {"AB12 /r", "R", false, "AB12 ", true, true},
      {"AB12 /T-", "T", true, "AB12 ", true, false},
      {"/t+ x", "T", false, " x", true, true},
      {"/R- x /R", "r", false, " x ", true, true},  // the last form removed decides
      {"/R x /R-", "R", false, " x ", true, true},  // "/R" is taken after "/R-"
      {"AB12", "R", true, "AB12", false, true},
      {"", "R", true, "", false, true},
      {"AB /R", "", false, "AB /R", false, false},
  };
  // text and state are copies because ExtractSwitch changes both through its arguments; both are
  // checked after the call.
  for (const auto& c : cases) {
    std::string text = c.text;
    bool state = c.stateBefore;
    EXPECT_EQ(ExtractSwitch(text, c.letter, state), c.found) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
    EXPECT_EQ(state, c.stateAfter) << c.text;
  }
}

// The rows show that the words are matched regardless of case and that outer blanks are trimmed.
// "1" and "-1" read as true. Empty or all-blank text reads as false without an error. Any other
// text raises an error whose message repeats the text untrimmed, as " 2 " shows.
TEST(CommonValues, BooleanString) {
  struct Case {
    std::string text;
    bool value;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"VERDADERO", true, ""},
      {"true", true, ""},
      {"1", true, ""},
      {"-1", true, ""},
      {" s ", true, ""},
      {"S", true, ""},
      {"Falso", false, ""},
      {"FALSE", false, ""},
      {"0", false, ""},
      {"n", false, ""},
      {"", false, ""},
      {"   ", false, ""},
      {"si", false, "BooleanString: Valor booleano no válido (si)."},
      {" 2 ", false, "BooleanString: Valor booleano no válido ( 2 )."},
  };
  for (const auto& c : cases) {
    bool got = false;
    EXPECT_EQ(ErrorOf([&] { got = BooleanString(c.text); }), c.error) << c.text;
    // The value is checked only when no error is expected, because after a throw got still holds
    // its starting false.
    if (c.error.empty()) {
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
}

// Only the three bracketed words pass, with exact case and no blanks around them. An app code
// passes as two capital letters or digits once its outer blanks are trimmed; a lowercase letter,
// or any other length, fails it.
TEST(CommonValues, ConexionValidaAndValidarAppCode) {
  const std::vector<std::pair<std::string, bool>> connections = {
      {"[INTERNET]", true}, {"[LOCAL]", true},   {"[ASKUSER]", true}, {"[internet]", false},
      {" [LOCAL]", false},  {"INTERNET", false}, {"", false}};
  for (const auto& [text, ok] : connections) EXPECT_EQ(ConexionValida(text), ok) << text;

  const std::vector<std::pair<std::string, bool>> codes = {
      {"AB", true}, {" AB ", true}, {"A1", true}, {"Ab", false},
      {"A", false}, {"ABC", false}, {"", false},  {"a b", false}};
  for (const auto& [text, ok] : codes) EXPECT_EQ(ValidarAppCode(text), ok) << text;
}

// ReadINIStringValue takes the key last, after mandatory and the default. The rows show that
// section and key match regardless of case. A missing section or key gives def unless the value is
// mandatory. A mandatory value made only of blanks is also an error, with its own message.
TEST(CommonValues, ReadINIStringValue) {
  const TVxIniFile ini =
      TVxIniFile::FromText("[Info]\nVersion=05.10\nBlank=   \nWords=a b\n[Script]\nCOPIAR a b\n");
  struct Case {
    std::string section, key;
    bool mandatory;
    std::string def, result, error;
  };
  const std::string prefix = "ReadINIStringValue: Valor \"";
  const std::vector<Case> cases = {
      {"Info", "Version", true, "", "05.10", ""},
      {"info", "VERSION", true, "", "05.10", ""},
      {"Info", "Words", false, "x", "a b", ""},
      {"Info", "Missing", false, "def", "def", ""},
      {"Nope", "Version", false, "def", "def", ""},
      {"Info", "Missing", true, "def", "", prefix + "[Info]-Missing\" es obligatorio y no existe."},
      {"Nope", "Version", true, "", "", prefix + "[Nope]-Version\" es obligatorio y no existe."},
      {"Info", "Blank", true, "def", "", prefix + "[Info]-Blank\" es obligatorio y esta vacío."},
  };
  for (const auto& c : cases) {
    std::string got;
    // got stays empty when the call throws, which is why the error rows expect "" even when def is
    // "def".
    EXPECT_EQ(ErrorOf([&] { got = ReadINIStringValue(ini, c.section, c.mandatory, c.def, c.key); }),
              c.error)
        << c.section << "/" << c.key;
    EXPECT_EQ(got, c.result) << c.section << "/" << c.key;
  }
}

}  // namespace
}  // namespace vx
