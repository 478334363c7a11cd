// Version node: reading a pack's "Info.ini" (every key, defaults, exact failure
// messages, the script section) and the release dates it accepts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <string>
#include <vector>

#include "common/VxError.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

::testing::Matcher<std::function<void()>> Raises(const std::string& message) {
  // Passes only when an EVxError is thrown and its whole message matches exactly.
  return ::testing::ThrowsMessage<EVxError>(::testing::StrEq(message));
}

// The prefix that every failure from the loader carries before its own message.
const char kLoad[] = "LoadVersionInfoFromIniFile: ";

std::string WriteInfo(const std::string& text) {
  // Each file gets its own temporary folder, so it can always be named Info.ini.
  std::string path = vxtest::MakeTempDir("info") + "Info.ini";
  vxtest::WriteFile(path, text);
  return path;
}

// One file text and the field values the loaded node must hold.
struct GoodInfo {
  const char* name;
  const char* text;
  std::string version, requiresVersion, date, updateRequired, autoCommand;
  bool newDll;
  std::vector<std::string> script;
};

class InfoIniLoads : public ::testing::TestWithParam<GoodInfo> {};

TEST_P(InfoIniLoads, FillsTheNode) {
  const GoodInfo& c = GetParam();
  TVxValidatorMaster validator;
  TVxVersionNode node;
  // Loading returns true on success. Applied is never set by loading, only Loaded.
  ASSERT_TRUE(node.LoadVersionInfoFromIniFile(WriteInfo(c.text), &validator));
  EXPECT_TRUE(node.Loaded);
  EXPECT_EQ(node.Version, c.version);
  EXPECT_EQ(node.RequiresVersion, c.requiresVersion);
  EXPECT_EQ(node.ReleaseDate, c.date);
  EXPECT_EQ(node.UpdateVersionRequired, c.updateRequired);
  EXPECT_EQ(node.AutoUpdateCommand, c.autoCommand);
  EXPECT_EQ(node.NewUpdateDLL, c.newDll);
  EXPECT_EQ(node.Script, c.script);
  EXPECT_FALSE(node.Applied);
}

const std::vector<std::string> kCopy{"COPY=<UpdateTempPath>a.exe <ServerPath>"};

// Each case shows one rule. Versions are normalized with the minor part padded on the left ("5.1"
// becomes "05.01"). Section and key names match in any case. The release date is kept as written.
// Script lines are kept verbatim and in order, including repeats, lines without "=", and spaces
// around "=", while lines of other sections are ignored. Unknown keys are ignored, and the script
// may be missing when an AutoUpdateCommand is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoIniLoads,
    ::testing::Values(
        GoodInfo{"VersionsInNormalForm",
                 "[Info]\nVersion=5.1\nRequiresVersion=5.0\nReleaseDate=15/03/2024\n"
                 "[Script]\nCOPY=<UpdateTempPath>a.exe <ServerPath>\n",
                 "05.01", "05.00", "15/03/2024", "", "", false, kCopy},
        GoodInfo{"EmptyRequiresVersion",
                 "[Info]\nVersion=05.10\nRequiresVersion=\nReleaseDate=1/3/2024\n"
                 "[Script]\nCOPY=<UpdateTempPath>a.exe <ServerPath>\n",
                 "05.10", "", "1/3/2024", "", "", false, kCopy},
        GoodInfo{"ScriptLinesInOrderWithRepeatsAndBareLines",
                 "[info]\nversion=6.2\nreleasedate=31-12-24\nNewUpdateDLL=S\n"
                 "[Script]\nCOPY=a b\nDELETE=c\nCOPY=d e\nREBOOT\nMODVER = <Version>\n"
                 "[Other]\nCOPY=ignored\n",
                 "06.02",
                 "",
                 "31-12-24",
                 "",
                 "",
                 true,
                 {"COPY=a b", "DELETE=c", "COPY=d e", "REBOOT", "MODVER = <Version>"}},
        GoodInfo{"SelfUpdateWithoutScript",
                 "[Info]\nVersion=5.20\nRequiresVersion=5.10\nReleaseDate=29.02.2024\n"
                 "UpdateVersionRequired=2.1.0.0\nAutoUpdateCommand=<SetupPath>new.sh /s <Destino>\n"
                 "UnknownKey=whatever\n",
                 "05.20",
                 "05.10",
                 "29.02.2024",
                 "2.1.0.0",
                 "<SetupPath>new.sh /s <Destino>",
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadInfo {
  const char* name;
  const char* text;
  std::string message;  // after "LoadVersionInfoFromIniFile: "
};

class InfoIniRefused : public ::testing::TestWithParam<BadInfo> {};

// A refused file throws the full message, and Loaded stays false.
TEST_P(InfoIniRefused, WithItsMessageAndNotLoaded) {
  const BadInfo& c = GetParam();
  TVxValidatorMaster validator;
  TVxVersionNode node;
  EXPECT_THAT([&] { node.LoadVersionInfoFromIniFile(WriteInfo(c.text), &validator); },
              Raises(kLoad + c.message));
  EXPECT_FALSE(node.Loaded);
}

// Messages from helpers keep the helper's name (ReadINIStringValue, BooleanString) after the
// loader prefix. RequiresVersion must be strictly lower than Version. NewUpdateDLL accepts only
// its own boolean words, so "yes" is refused. Without a script, an AutoUpdateCommand is needed,
// and that command in turn needs UpdateVersionRequired.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoIniRefused,
    ::testing::Values(
        BadInfo{"NoInfoSection", "[Script]\nX\n", "Sección Info esta vacía."},
        BadInfo{"NoVersion", "[Info]\nReleaseDate=15/03/2024\n[Script]\nX\n",
                "ReadINIStringValue: Valor \"[Info]-Version\" es obligatorio y no existe."},
        BadInfo{"BlankVersion", "[Info]\nVersion=\nReleaseDate=15/03/2024\n[Script]\nX\n",
                "ReadINIStringValue: Valor \"[Info]-Version\" es obligatorio y esta vacío."},
        BadInfo{"VersionWithoutMinor", "[Info]\nVersion=5\nReleaseDate=15/03/2024\n[Script]\nX\n",
                "Valor Version = \"5\" no es válido."},
        BadInfo{"VersionOfThreeParts",
                "[Info]\nVersion=1.2.3\nReleaseDate=15/03/2024\n[Script]\nX\n",
                "Valor Version = \"1.2.3\" no es válido."},
        BadInfo{"RequiresVersionNoVersion",
                "[Info]\nVersion=5.1\nRequiresVersion=abc\nReleaseDate=15/03/2024\n[Script]\nX\n",
                "Valor RequiresVersion = \"abc\" no es válido."},
        BadInfo{"RequiresItsOwnVersion",
                "[Info]\nVersion=5.1\nRequiresVersion=05.01\nReleaseDate=15/03/2024\n[Script]\nX\n",
                "Valor RequiresVersion = \"05.01\" no es válido, debe ser menor que la versión "
                "05.01."},
        BadInfo{"RequiresAHigherVersion",
                "[Info]\nVersion=5.10\nRequiresVersion=5.20\nReleaseDate=15/03/2024\n[Script]\nX\n",
                "Valor RequiresVersion = \"5.20\" no es válido, debe ser menor que la versión "
                "05.10."},
        BadInfo{"NoReleaseDate", "[Info]\nVersion=5.1\n[Script]\nX\n",
                "ReadINIStringValue: Valor \"[Info]-ReleaseDate\" es obligatorio y no existe."},
        BadInfo{"ReleaseDateNotInCalendar",
                "[Info]\nVersion=5.1\nReleaseDate=31/02/2024\n[Script]\nX\n",
                "Valor ReleaseDate = \"31/02/2024\" no es válido."},
        BadInfo{"ReleaseDateYearFirst",
                "[Info]\nVersion=5.1\nReleaseDate=2024-03-15\n[Script]\nX\n",
                "Valor ReleaseDate = \"2024-03-15\" no es válido."},
        BadInfo{"SelfUpdateWithoutItsVersion",
                "[Info]\nVersion=5.1\nReleaseDate=15/03/2024\nAutoUpdateCommand=new.sh\n",
                "El comando de actualización no tiene información sobre su número de versión."},
        BadInfo{"NewUpdateDLLYes",
                "[Info]\nVersion=5.1\nReleaseDate=15/03/2024\nNewUpdateDLL=yes\n[Script]\nX\n",
                "BooleanString: Valor booleano no válido (yes)."},
        BadInfo{"NoScriptNoSelfUpdate", "[Info]\nVersion=5.1\nReleaseDate=15/03/2024\n",
                "Sección Script esta vacía. La actualización no tiene acciones de Script."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoIni, NewUpdateDLLReadAsABoolean) {
  TVxValidatorMaster validator;
  // An absent key or an empty value reads as false. "S", "1", "VERDADERO" and "-1" read as true,
  // while "N" and "falso" read as false.
  const struct {
    const char* line;  // nullptr: key absent
    bool value;
  } cases[] = {{nullptr, false}, {"S", true},  {"1", true}, {"VERDADERO", true},
               {"-1", true},     {"N", false}, {"", false}, {"falso", false}};
  for (const auto& c : cases) {
    std::string text = "[Info]\nVersion=5.1\nReleaseDate=15/03/2024\n";
    if (c.line) text += std::string("NewUpdateDLL=") + c.line + "\n";
    TVxVersionNode node;
    // Every case is otherwise a valid file, so only NewUpdateDLL differs.
    node.LoadVersionInfoFromIniFile(WriteInfo(text + "[Script]\nX\n"), &validator);
    EXPECT_EQ(node.NewUpdateDLL, c.value) << (c.line ? c.line : "(absent)");
  }
}

TEST(InfoIni, FieldsReadBeforeAFailureKeepTheirNewValues) {
  TVxValidatorMaster validator;
  TVxVersionNode node;
  std::string path =
      WriteInfo("[Info]\nUpdateVersionRequired=3.0\nVersion=5.1\nReleaseDate=bad\n[Script]\nX\n");
  EXPECT_THROW(node.LoadVersionInfoFromIniFile(path, &validator), EVxError);
  // Fields are assigned as they are read, and a later failure does not undo them. Version is
  // already normalized, the date stays empty, and the script is never reached.
  EXPECT_EQ(node.UpdateVersionRequired, "3.0");
  EXPECT_EQ(node.Version, "05.01");
  EXPECT_EQ(node.ReleaseDate, "");
  EXPECT_TRUE(node.Script.empty());
}

// No real pack information file comes near 16 MiB, nor a script line near
// 64 KiB: larger ones are refused before the file is read whole.
TEST(InfoIni, FilesAndScriptLinesLargerThanAnyRealOneAreRefused) {
  TVxValidatorMaster validator;
  const std::string head = "[Info]\nVersion=5.1\nReleaseDate=15/03/2024\n[Script]\n";
  const std::string copy = "Copy=\"<UpdateTempPath>a\" \"<ClientDir>\"\n";
  std::string huge = head;
  while (huge.size() <= (16u << 20)) huge += copy;
  const std::string hugePath = WriteInfo(huge);
  const std::string longPath = WriteInfo(head + copy + "Copy=" + std::string(70000, 'x') + "\n");
  TVxVersionNode node;
  EXPECT_THAT(
      [&] { node.LoadVersionInfoFromIniFile(hugePath, &validator); },
      Raises(kLoad + ("El archivo " + hugePath + " es demasiado grande (" +
                      std::to_string(huge.size()) + " bytes); no puede ocupar más de 16 MiB.")));
  EXPECT_THAT([&] { node.LoadVersionInfoFromIniFile(longPath, &validator); },
              Raises(kLoad + ("La línea 6 del archivo " + longPath +
                              " es demasiado larga (70005 bytes); una línea no puede ocupar "
                              "más de 64 KiB.")));
  // Neither refusal leaves the node marked as loaded.
  EXPECT_FALSE(node.Loaded);
  // Just under both limits: read whole, every line kept.
  std::string big = head;
  while (big.size() + copy.size() <= (16u << 20)) big += copy;
  ASSERT_TRUE(node.LoadVersionInfoFromIniFile(WriteInfo(big), &validator));
  // Every copy line after the header becomes one script line, none dropped.
  EXPECT_EQ(node.Script.size(), (big.size() - head.size()) / copy.size());
}

TEST(InfoIni, MissingFileAndMissingValidator) {
  TVxValidatorMaster validator;
  std::string missing = vxtest::MakeTempDir("none") + "Info.ini";
  TVxVersionNode node;
  EXPECT_THAT([&] { node.LoadVersionInfoFromIniFile(missing, &validator); },
              Raises(std::string(kLoad) + "El archivo indicado " + missing + " no existe."));
  std::string good = WriteInfo("[Info]\nVersion=5.1\nReleaseDate=15/03/2024\n[Script]\nX\n");
  // A missing validator is refused even when the file itself is good.
  EXPECT_THAT([&] { node.LoadVersionInfoFromIniFile(good, nullptr); },
              Raises(std::string(kLoad) + "ValidatorMaster no disponible."));
}

TEST(VersionNode, ConstructorLoadsAtOnceOrStartsBare) {
  TVxValidatorMaster validator;
  TVxVersionNode bare;
  EXPECT_FALSE(bare.Loaded);
  // A bare node defaults to TLS on, with an empty script and no FTP host.
  EXPECT_TRUE(bare.FtpTls);
  EXPECT_TRUE(bare.Script.empty());
  EXPECT_FALSE(bare.HasFtpInfo());
  // A blank path skips loading, so the null validator causes no error.
  TVxVersionNode blankPath("   ", nullptr);
  EXPECT_FALSE(blankPath.Loaded);

  // Given a path, the constructor loads the file at once, and its version is normalized.
  TVxVersionNode loaded(WriteInfo("[Info]\nVersion=7.3\nReleaseDate=15/03/2024\n[Script]\nX\n"),
                        &validator);
  EXPECT_TRUE(loaded.Loaded);
  EXPECT_EQ(loaded.Version, "07.03");

  std::string bad = WriteInfo("[Info]\nVersion=7\nReleaseDate=15/03/2024\n[Script]\nX\n");
  // A load failure in the constructor propagates with the loader's message.
  EXPECT_THAT([&] { TVxVersionNode n(bad, &validator); },
              Raises(std::string(kLoad) + "Valor Version = \"7\" no es válido."));
}

TEST(VersionNode, FtpInfoNeedsANonBlankHost) {
  TVxVersionNode node;
  node.FtpHost = "  ";
  // The host is trimmed before the check: whitespace alone is no host, while a host with spaces
  // around it counts.
  EXPECT_FALSE(node.HasFtpInfo());
  node.FtpHost = " ftp.example.test ";
  EXPECT_TRUE(node.HasFtpInfo());
}

struct DateCase {
  const char* text;
  bool valid;
};

TEST(ReleaseDate, DayMonthYearAndTheLocaleShortDate) {
  // The C locale's short date is month/day/two-digit year.
  ASSERT_NE(setlocale(LC_TIME, "C"), nullptr);
  // Day/month/year dates are accepted with "/", "-" or "." as separator, but the same one must be
  // used both times. Surrounding spaces are fine, and the year has two or four digits. Impossible
  // days, month 13, day 00, three-digit years, trailing text and year 0000 are refused. "12/31/24"
  // passes only as the locale's month/day/year form, which still checks the calendar.
  const DateCase cases[] = {
      {"15/03/2024", true},
      {"1/3/2024", true},
      {"15-03-2024", true},
      {"15.03.24", true},
      {" 15/03/2024 ", true},
      {"29/02/2024", true},
      {"29/02/00", true},
      {"29/02/2023", false},
      {"29/02/1900", false},
      {"31/04/2024", false},
      {"15/13/2024", false},
      {"00/01/2024", false},
      {"15/03/024", false},
      {"15/03-2024", false},
      {"15/03/2024x", false},
      {"15/03", false},
      {"", false},
      {"abc", false},
      {"12/31/24", true},
      {"02/29/23", false},
      {"15/03/0000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ReleaseDateValida(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace vx
