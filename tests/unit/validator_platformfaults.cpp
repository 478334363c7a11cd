// The helpers over a platform that fails or answers as told: missing special
// folders, version resource texts, the zip library check, deleting read-only
// files and the log line of every delete, names of the machine and user.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/VxError.h"
#include "support/VxChecks.h"
#include "support/VxRecordingComm.h"
#include "support/VxSandbox.h"
#include "support/VxTestPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

using V = TVxValidatorMaster;
using vxtest::ErrorOf;

// Each test gets its own fake platform; scope is declared after fake, so it is built after the
// fake it points at, destroyed before it, and in place for the whole test.
class ValidatorOnFakePlatform : public ::testing::Test {
 protected:
  vxtest::TestPlatform fake;  // the POSIX platform, except where a test sets an answer
  TVxPlatformScope scope{&fake};
};

TEST_F(ValidatorOnFakePlatform, SpecialFolderFailures) {
  // Shell folders 5 and 28 answer empty and 26 answers a path, while 50 and 51 are read from the
  // Windows and system folder answers set in the loop.
  fake.shellFolders = {{5, ""}, {28, ""}, {26, "/home/u/datos"}};
  struct Case {
    int n;
    std::optional<std::string> windows, system;
    std::string result, error;
  };
  const std::string prefix = "GetSpecialWindowsFolder: No se pudo obtener el directorio ";
  // The Windows and system folders gain a trailing slash (/win becomes /win/) while a shell folder
  // is returned as given; an empty answer raises, naming folder 5 in words and 28 by its number,
  // and 70 fails with the system-folder message while that answer is empty.
  const std::vector<Case> cases = {
      {5, {}, {}, "", prefix + "estándar Mis documentos."},
      {28, {}, {}, "", prefix + "estándar número 28."},
      {26, {}, {}, "/home/u/datos", ""},  // as the system gives it
      {50, "/win", {}, "/win/", ""},
      {50, "", {}, "", prefix + "de Windows."},
      {51, {}, "/win/sys", "/win/sys/", ""},
      {51, {}, "", "", prefix + "de Sistema de Windows."},
      {70, {}, "", "", prefix + "de Sistema de Windows."},
  };
  for (const auto& c : cases) {
    // Both folder answers are set on every case, so no answer carries over from one case into the
    // next.
    fake.windowsFolder = c.windows;
    fake.systemFolder = c.system;
    std::string got;
    // On an error got keeps its empty start, because the assignment inside the lambda never runs.
    EXPECT_EQ(ErrorOf([&] { got = V::GetSpecialWindowsFolder(c.n); }), c.error) << c.n;
    EXPECT_EQ(got, c.result) << c.n;
  }
}

TEST_F(ValidatorOnFakePlatform, TheTableNeedsTheSystemFolder) {
  // Building the validator reads the system folder, so an empty answer makes the constructor
  // raise.
  fake.systemFolder = "";
  EXPECT_EQ(ErrorOf([] { V v; }),
            "GetSpecialWindowsFolder: No se pudo obtener el directorio de Sistema de Windows.");
  // The application data folders fall back to the Windows folder.
  fake.systemFolder.reset();
  fake.windowsFolder = "/win";
  // Empty application data answers make both table variables take the Windows folder with its
  // trailing slash.
  fake.localAppData = "";
  fake.commonAppData = "";
  V v;
  EXPECT_EQ(v.GetVariable("CurrentUserAppDir"), "/win/");
  EXPECT_EQ(v.GetVariable("AllUsersAppDir"), "/win/");
}

TEST_F(ValidatorOnFakePlatform, GetFileVersionCutsAndReplaces) {
  // The text is cut before its first bracket and trimmed, and commas, underscores and hyphens
  // become dots; a text that starts with a bracket gives an empty version.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"6.0.6470.0", "6.0.6470.0"},
      {"6.0.6470.0 (build 12)", "6.0.6470.0"},
      {" 6.0 (a) (b)", "6.0"},
      {"2, 1, 0, 15", "2. 1. 0. 15"},  // the blanks stay
      {"1_2-3,4", "1.2.3.4"},
      {"(sin versión)", ""},
      {"", ""},
  };
  for (const auto& [resource, version] : cases) {
    fake.versions["/f.dll"] = resource;
    EXPECT_EQ(V::GetFileVersion("/f.dll"), version) << resource;
  }
}

TEST_F(ValidatorOnFakePlatform, ZipLibraryMustBeRecentEnough) {
  V v;
  // The library is looked for in the system folder, number 51.
  const std::string lib = V::GetSpecialWindowsFolder(51) + kZipLibraryFile;
  EXPECT_FALSE(v.IsZipLibraryCurrent());  // not there
  vxtest::WriteFile(lib, "MZ");
  // 6.0.6470.0 is the lowest version accepted: the shorter 6.0.6470 still counts, 6.0.6469.9 does
  // not, a bracketed tail is ignored, and an empty or comma-separated text counts as not current.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"6.0.6470.0", true},  {"6.0.6470", true}, {"6.1", true}, {"7.0.0.1 (x)", true},
      {"6.0.6469.9", false}, {"5.9", false},     {"", false},   {"6, 0, 6470, 0", false},
  };
  for (const auto& [version, current] : cases) {
    fake.versions[lib] = version;
    EXPECT_EQ(v.IsZipLibraryCurrent(), current) << version;
  }
  // When reading the file fails, the check answers false instead of raising, and the component
  // check still answers true.
  fake.statThrows = true;
  EXPECT_FALSE(v.IsZipLibraryCurrent());
  EXPECT_TRUE(v.IsZipComponentAvailable());
}

TEST_F(ValidatorOnFakePlatform, Eliminar) {
  namespace fs = std::filesystem;
  const std::string dir = vxtest::MakeTempDir("del");
  V v;
  vxtest::RecordingComm comm;
  v.SetProcessMaster(&comm);
  struct Case {
    const char* what;
    bool file, readOnly, windowsDelete, failing;
    int result;
    bool remains;
  };
  // Eliminar answers 0 when the file is gone, 1 when there was none and -1 when deleting failed; a
  // failed delete leaves the read-only flag as it was, and a delete that refuses read-only files
  // still succeeds, so the flag is cleared first.
  const std::vector<Case> cases = {
      {"plain file", true, false, false, false, 0, false},
      {"read-only file", true, true, false, false, 0, false},
      {"read-only, deleted as Windows does", true, true, true, false, 0, false},
      {"missing file", false, false, false, false, 1, false},
      {"undeletable file", true, false, false, true, -1, true},
      {"undeletable read-only file", true, true, false, true, -1, true},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Each case writes its own file, so a file left by a failing case cannot change a later one.
    const std::string path = dir + "f" + std::to_string(i++) + ".dll";
    if (c.file) vxtest::WriteFile(path, "data");
    if (c.readOnly) {
      ASSERT_TRUE(Platform().SetReadOnly(path, true));
    }
    fake.deleteRefusesReadOnly = c.windowsDelete;
    fake.deleteAlwaysFails = c.failing;
    // Every call, even for a missing or undeletable file, logs exactly one line naming the path.
    comm.logs.clear();
    EXPECT_EQ(v.Eliminar(path), c.result) << c.what;
    EXPECT_EQ(fs::exists(path), c.remains) << c.what;
    if (c.remains) {
      EXPECT_EQ(Platform().Stat(path).readOnly, c.readOnly) << c.what;
    }
    EXPECT_EQ(comm.logs, std::vector<std::string>{"Eliminar: " + path}) << c.what;
  }
  // Deletes work again for the folder checks below.
  fake.deleteAlwaysFails = false;

  // Folders: only an empty one is removed.
  fs::create_directories(dir + "empty");
  fs::create_directories(dir + "full/sub");
  // EliminarDirectorio answers 0 for a removed empty folder and 1 for a folder with contents or
  // none at all, while Eliminar refuses a folder with -1.
  EXPECT_EQ(v.EliminarDirectorio(dir + "empty"), 0);
  EXPECT_FALSE(fs::exists(dir + "empty"));
  EXPECT_EQ(v.EliminarDirectorio(dir + "full"), 1);
  EXPECT_TRUE(fs::exists(dir + "full/sub"));
  EXPECT_EQ(v.EliminarDirectorio(dir + "none"), 1);
  EXPECT_EQ(v.Eliminar(dir + "full"), -1);  // a folder is no file
  EXPECT_TRUE(fs::exists(dir + "full/sub"));

  // A failing disk: the deletes answer -1, the queries raise with their names.
  fake.statThrows = true;
  fake.deleteAlwaysFails = true;
  vxtest::WriteFile(dir + "kept", "x");
  EXPECT_EQ(v.Eliminar(dir + "kept"), -1);
  EXPECT_EQ(v.EliminarDirectorio(dir + "full"), -1);
  EXPECT_FALSE(V::EnsureFolder(dir + "new"));
  EXPECT_EQ(v.SelectWorkFolder(dir + "a", dir + "b", nullptr, ""), "");
  EXPECT_EQ(ErrorOf([&] { V::ExisteFichero(dir + "kept"); }),
            "ExisteFichero: GetFileSize: disco no disponible");
  EXPECT_EQ(ErrorOf([&] { V::IsFileInUse(dir + "kept"); }),
            "IsFileInUse: GetFileSize: disco no disponible");
  EXPECT_EQ(ErrorOf([&] { V::ExisteDirectorio(dir); }), "ExisteDirectorio: disco no disponible");
}

TEST_F(ValidatorOnFakePlatform, MachineAndLoginNames) {
  // A 300-character machine name is cut to 255 characters, and an empty login name reads as
  // Unknown.
  fake.machineName = std::string(300, 'm');
  fake.loginName = "";
  EXPECT_EQ(V::GetMachineName(), std::string(255, 'm'));
  EXPECT_EQ(V::GetLoginName(), "Unknown");
  fake.machineName = "equipo";
  fake.loginName = "ana";
  EXPECT_EQ(V::GetMachineName(), "equipo");
  EXPECT_EQ(V::GetLoginName(), "ana");
}

}  // namespace
}  // namespace vx
