// Script line reading: the command word (comments, blanks, case, the
// server-only marker), the argument tokenizer and the option tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/uVxScript.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

// Holds one script line and what ParseScriptLine should return for it: the command code, the
// trimmed argument text and whether the server-only marker was found. updatesServerSide is passed
// as the parser's second argument.
struct LineCase {
  const char* line;
  // When this is false, a known command word carrying the server-only marker is expected to become
  // scIgnored, while its argument text is still reported.
  bool updatesServerSide;
  int code;
  std::string args;
  bool serverOnly;
};

class ScriptLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLine, Parses) {
  const LineCase& c = GetParam();
  const ParsedLine parsed = ParseScriptLine(c.line, c.updatesServerSide);
  EXPECT_EQ(parsed.code, c.code) << c.line;
  EXPECT_EQ(parsed.serverOnly, c.serverOnly) << c.line;
  // Arguments are compared only for lines that are not ignored or that carry the marker. The
  // ignored rows (comments, blanks, a line with no "=") list an empty placeholder that is never
  // checked. "Copy (serveronly) = a b" with false gives scIgnored, but its "a b" is still compared
  // because serverOnly is true.
  if (parsed.code != scIgnored || parsed.serverOnly) {
    EXPECT_EQ(parsed.args, c.args) << c.line;
  }
}

// Each row runs as its own parameterised test. The line is streamed into every failure message so
// the failing row can be identified.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptLine,
                         ::testing::Values(
                             // Ignored lines.
                             LineCase{"; COPY = a b", true, scIgnored, "", false},
                             LineCase{"   ;COPY=a b", true, scIgnored, "", false},
                             LineCase{"COPY a b", true, scIgnored, "", false},
                             LineCase{"", true, scIgnored, "", false},
                             // The command word: blanks anywhere, any case; the argument text
                             // trimmed; only the first "=" separates.
                             LineCase{"copy = a b ", true, scCopy, "a b", false},
                             LineCase{" C o P y=  x  ", true, scCopy, "x", false},
                             LineCase{"COPY = a=b c", true, scCopy, "a=b c", false},
                             LineCase{"Delete=x", true, scDelete, "x", false},
                             LineCase{"EXECUTE = p", true, scExecute, "p", false},
                             LineCase{"ExecuteUndo = p q", true, scExecuteUndo, "p q", false},
                             LineCase{"MODVER =", true, scModVer, "", false},
                             LineCase{"registrar = c.dll", true, scRegistrar, "c.dll", false},
                             LineCase{"VDF5KEY = k w", true, scVdf5Key, "k w", false},
                             LineCase{"vdf5icons = a", true, scVdf5Icons, "a", false},
                             LineCase{"FOO = x", true, scUnknown, "x", false},
                             LineCase{"= x", true, scUnknown, "x", false},
                             // The server-only marker, in any case and spacing.
                             LineCase{"Copy (serveronly) = a b", true, scCopy, "a b", true},
                             LineCase{"Copy (serveronly) = a b", false, scIgnored, "a b", true},
                             LineCase{"DELETE(ServerOnly)=x", false, scIgnored, "x", true},
                             LineCase{"delete ( SERVER ONLY ) = x", false, scIgnored, "x", true},
                             LineCase{"EXECUTE(SERVERONLY) = p", true, scExecute, "p", true},
                             // An unknown word stays unknown even when the line would be skipped.
                             LineCase{"FOO(SERVERONLY) = x", false, scUnknown, "x", true}));

// Holds the argument text and the tokens SplitCommandLine should produce. Quote characters stay
// inside the tokens, and blanks inside quotes do not split.
struct SplitCase {
  const char* text;
  std::vector<std::string> tokens;
};

class Tokenizer : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Tokenizer, Splits) {
  // For example, in "x\"a  b\"y z" the quote opened mid-token keeps the double blank, giving x"a
  // b"y and then z.
  EXPECT_EQ(SplitCommandLine(GetParam().text), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizer,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"    ", {}}, SplitCase{"a b", {"a", "b"}},
                      SplitCase{"  a    b  ", {"a", "b"}}, SplitCase{"\"a b\" c", {"\"a b\"", "c"}},
                      SplitCase{"x\"a  b\"y z", {"x\"a  b\"y", "z"}},
                      SplitCase{"\"\" x", {"\"\"", "x"}},
                      // The end of the text closes a quote left open: nothing is lost.
                      SplitCase{"a \"b c", {"a", "\"b c"}}, SplitCase{"a \"b", {"a", "\"b"}},
                      SplitCase{"a \"b c ", {"a", "\"b c "}},
                      SplitCase{"<RECURSIVE>path other", {"<RECURSIVE>path", "other"}}));

// Holds the option name asked for, the tokens before the call, whether ExtractOption reports the
// option, and the tokens left afterwards.
struct OptionCase {
  const char* name;
  std::vector<std::string> tokens;
  bool present;
  std::vector<std::string> rest;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AreTakenOut) {
  const OptionCase& c = GetParam();
  // Only these four options are registered, each with an empty value. The REBOOT row shows that
  // registration is not needed for an option to be removed.
  TVxValidatorMaster validator;
  for (const char* option : {"RECURSIVE", "NOOVERWRITE", "CHECKVERSION", "NOWAIT"})
    validator.SetVariable(option, "");
  // This is a copy because ExtractOption edits the vector in place, and the parameter is const.
  std::vector<std::string> tokens = c.tokens;
  EXPECT_EQ(ExtractOption(validator, c.name, tokens), c.present);
  EXPECT_EQ(tokens, c.rest);
}

// The rows expect a match that ignores case and blanks inside the angle brackets. A token that
// starts with the marker keeps its remainder ("<RECURSIVE>path" becomes "path"), and a token left
// empty is dropped. A repeated marker in one token is removed entirely, and "<RECURSIVEX>" does
// not match.
INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(OptionCase{"RECURSIVE", {"<RECURSIVE>", "a", "b"}, true, {"a", "b"}},
                      OptionCase{"RECURSIVE", {"a", "<recursive>"}, true, {"a"}},
                      OptionCase{"recursive", {"<RECURSIVE>path", "b"}, true, {"path", "b"}},
                      OptionCase{"RECURSIVE", {"a", "b"}, false, {"a", "b"}},
                      OptionCase{
                          "RECURSIVE", {"<NOOVERWRITE>", "<RECURSIVE>"}, true, {"<NOOVERWRITE>"}},
                      OptionCase{"RECURSIVE", {"< Recursive >", "x"}, true, {"x"}},
                      OptionCase{"NOWAIT", {"<NOWAIT><NOWAIT>", "x"}, true, {"x"}},
                      OptionCase{"RECURSIVE", {"<RECURSIVEX>"}, false, {"<RECURSIVEX>"}},
                      // An option that is not in the variable table is still taken out.
                      OptionCase{"REBOOT", {"<REBOOT>", "x"}, true, {"x"}}));

}  // namespace
}  // namespace vx
