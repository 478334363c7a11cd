// Path, folder and registry helpers on the real POSIX platform inside the test
// sandbox: special folders, long paths, size codes, undo names, folder
// creation and choice, registry roots and installed programs' folders. The
// pure path rules are tested in common_paths.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "common/VxError.h"
#include "support/VxSandbox.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

using V = TVxValidatorMaster;

// Special folders lie under the sandbox root, each ending in "/"; 99 gets the same folder as 51.
TEST(ValidatorPaths, SpecialFoldersOfTheSandbox) {
  const std::string root = vxtest::SandboxRoot();
  EXPECT_EQ(V::GetSpecialWindowsFolder(50), root + "windows/");
  EXPECT_EQ(V::GetSpecialWindowsFolder(51), root + "windows/system32/");
  EXPECT_EQ(V::GetSpecialWindowsFolder(99), root + "windows/system32/");
  EXPECT_EQ(V::GetTempFolder(), root + "tmp/");
  // The user temp folder is the temp folder passed through GetBeautifulPath.
  EXPECT_EQ(V::GetUserTempFolder(), V::GetBeautifulPath(root + "tmp"));
  EXPECT_EQ(V::GetProgramsFolder(), root + "programs/");
  EXPECT_EQ(V::GetDesktopFolder(), root + "desktop/");
  EXPECT_EQ(V::GetCommonAppDataFolder(), root + "common-appdata/");
  EXPECT_EQ(V::GetLocalAppDataFolder(), root + "local-appdata/");

  // Numbers without a name of their own, negative ones included, are written as "número n".
  const std::vector<std::pair<int, std::string>> names = {
      {0, "Escritorio"},
      {5, "Mis documentos"},
      {11, "Menú Inicio"},
      {16, "Escritorio"},
      {22, "Menú Inicio Común"},
      {27, "Grupo de Impresión"},
      {34, "Historial de Internet"},
      {12, "número 12"},
      {28, "número 28"},
      {-1, "número -1"},
  };
  for (const auto& [n, name] : names) EXPECT_EQ(V::SpecialFolderName(n), name) << n;
}

// GetBeautifulPath trims blanks, follows symbolic links and adds a trailing "/"; "" stays "".
// DirectoriosIguales ignores a trailing "/", letter case and links. A subfolder differs from its
// parent, and two empty paths are equal.
TEST(ValidatorPaths, BeautifulPathsAndSameFolders) {
  namespace fs = std::filesystem;
  const std::string dir = vxtest::MakeTempDir("long");
  fs::create_directories(dir + "Real/Sub");
  fs::create_directory_symlink(dir + "Real", dir + "link");
  EXPECT_EQ(V::GetBeautifulPath(""), "");
  EXPECT_EQ(V::GetBeautifulPath("  " + dir + "Real "), dir + "Real/");
  EXPECT_EQ(V::GetBeautifulPath(dir + "link/Sub"), dir + "Real/Sub/");

  struct Case {
    std::string a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {dir + "Real", dir + "Real/", true},
      {dir + "Real", dir + "REAL/", true},  // names without case
      {dir + "link/Sub", dir + "Real/Sub", true},
      {dir + "Real", dir + "Real/Sub", false},
      {"", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(V::DirectoriosIguales(c.a, c.b), c.same) << c.a << " " << c.b;
}

// GetFileSize gives the size, or -2 when nothing matches; "*" and "?" match names without regard
// to case, and a missing folder also gives -2. The attributes are written only when something was
// found, which the 0xDEAD marker shows. ExisteFichero follows the same rule, and files no program
// holds are not in use, missing ones included.
TEST(ValidatorFiles, SizeCodes) {
  const std::string dir = vxtest::MakeTempDir("size");
  vxtest::WriteFile(dir + "five.txt", "12345");
  vxtest::WriteFile(dir + "empty.dat", "");
  std::filesystem::create_directory(dir + "sub");
  struct Case {
    std::string path;
    int64_t size;
  };
  const std::vector<Case> cases = {
      {dir + "five.txt", 5}, {dir + "empty.dat", 0}, {dir + "none.txt", -2},   {dir + "f*.txt", 5},
      {dir + "fiv?.TXT", 5}, {dir + "*.none", -2},   {dir + "none/x.txt", -2},
  };
  for (const auto& c : cases) {
    FileAttrs attrs;
    attrs.mode = 0xDEAD;  // untouched when nothing is found
    EXPECT_EQ(V::GetFileSize(c.path, &attrs, false), c.size) << c.path;
    EXPECT_EQ(attrs.mode == 0xDEAD, c.size == -2) << c.path;
    EXPECT_EQ(V::ExisteFichero(c.path), c.size != -2) << c.path;
    EXPECT_FALSE(V::IsFileInUse(c.path)) << c.path;
  }
  // A folder counts as found and sets isDirectory. ExisteDirectorio accepts a trailing "/" but is
  // false for files and missing paths.
  FileAttrs attrs;
  EXPECT_NE(V::GetFileSize(dir + "sub", &attrs, false), -2);
  EXPECT_TRUE(attrs.isDirectory);
  EXPECT_TRUE(V::ExisteFichero(dir + "sub"));
  EXPECT_TRUE(V::ExisteDirectorio(dir + "sub"));
  EXPECT_TRUE(V::ExisteDirectorio(dir + "sub/"));
  EXPECT_FALSE(V::ExisteDirectorio(dir + "five.txt"));
  EXPECT_FALSE(V::ExisteDirectorio(dir + "none"));
}

// A forked child holds the lock file and writes one byte to the pipe once it does. The parent
// waits for that byte so the checks run while the lock is held.
TEST(ValidatorFiles, AFileLockedByARunningProgramIsInUse) {
  const std::string dir = vxtest::MakeTempDir("inuse");
  const std::string lock = dir + "program.lck";
  vxtest::WriteFile(lock, "lock");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // a running program holds its lock file
    auto held = Platform().HoldProgramLock(lock);
    const char c = held ? '1' : '0';
    // _exit skips exit handlers and static destructors, so the child never runs the test
    // framework's shutdown.
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // pause keeps the child, and its lock, alive until the parent kills it.
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, '1');
  EXPECT_TRUE(V::IsFileInUse(lock));
  // With the third argument true an in-use file gives -1; with false its size is read anyway.
  EXPECT_EQ(V::GetFileSize(lock, nullptr, true), -1);
  EXPECT_EQ(V::GetFileSize(lock, nullptr, false), 4);
  kill(child, SIGKILL);
  // waitpid returns only after the child has ended, so the checks below see the state after the
  // lock holder died.
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_FALSE(V::IsFileInUse(lock));
  EXPECT_EQ(V::GetFileSize(lock, nullptr, true), 4);
}

// The first backup takes the file's name in the undo folder. Later ones add "." and a hexadecimal
// counter: 0 to F, then 10 and 11.
TEST(ValidatorFiles, UndoNamesCountInHexadecimal) {
  TVxValidatorMaster v;
  const std::string undo = vxtest::MakeTempDir("undo");
  // Set without the trailing "/", which the names still get.
  v.SetVariable("updateundopath", undo.substr(0, undo.size() - 1));  // without "/"
  std::vector<std::string> expected = {"a.dll"};
  for (const char* s :
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "10", "11"})
    expected.push_back(std::string("a.dll.") + s);
  for (const std::string& name : expected) {
    EXPECT_EQ(v.GetUndoFileName("/srv/app/a.dll"), undo + name);
    vxtest::WriteFile(undo + name, "backup");
  }
  // A gap is filled first.
  std::filesystem::remove(undo + "a.dll.3");
  // Only the file name counts, so a file from another folder gets the freed .3.
  EXPECT_EQ(v.GetUndoFileName("/other/folder/a.dll"), undo + "a.dll.3");
  // A path ending in "/" has no file name and gets "".
  EXPECT_EQ(v.GetUndoFileName("/srv/app/"), "");
  // A bare name with no folder is placed in the undo folder the same way.
  EXPECT_EQ(v.GetUndoFileName("b.ocx"), undo + "b.ocx");
}

// What the search for a backup name remembers of the backups this process
// made: their names are not tried again (many files of one name would
// otherwise try ever more names), a name that turned up since is still
// skipped, and a deletion in the undo folder or a new validator starts over.
TEST(ValidatorFiles, UndoNamesRememberTheBackupsMadeHere) {
  // a.dll and a.dll.0 are made, then a.dll is removed from outside, yet Look skips both remembered
  // names and gives a.dll.1. After a.dll.2 appears from elsewhere, Make finds it refused and ends
  // at a.dll.3. Eliminar of a.dll.1 clears the memory, so the next Makes refill a.dll, then
  // a.dll.1. A new validator remembers nothing, so the removed a.dll.0 is offered.
  const std::string undo = vxtest::MakeTempDir("undo-memory");
  struct Step {
    enum { Make, Fail, Look, Written, Removed, Deleted, NewValidator } action;
    const char* name;  // the file of the action, or the name Make or Look expects
  };
  const std::vector<Step> steps = {
      {Step::Make, "a.dll"},
      {Step::Make, "a.dll.0"},
      // Gone behind this process's back: the names made here are not tried.
      {Step::Removed, "a.dll"},
      {Step::Look, "a.dll.1"},
      {Step::Make, "a.dll.1"},
      // A name that appeared meanwhile is found in use and skipped.
      {Step::Written, "a.dll.2"},
      {Step::Make, "a.dll.3"},
      // A backup that could not be made teaches nothing.
      {Step::Fail, ""},
      {Step::Make, "a.dll.4"},
      // A deletion in the undo folder forgets: the gap is filled first.
      {Step::Deleted, "a.dll.1"},
      {Step::Make, "a.dll"},
      {Step::Make, "a.dll.1"},
      {Step::Removed, "a.dll.0"},
      {Step::NewValidator, ""},
      {Step::Look, "a.dll.0"},
  };
  auto validator = std::make_unique<V>();
  validator->SetVariable("updateundopath", undo);
  // Writes a new backup as the file master does: a name in use is refused.
  auto make = [](const std::string& candidate) {
    if (std::filesystem::exists(candidate)) return 0;
    vxtest::WriteFile(candidate, "backup");
    return 1;
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++) + " " + step.name);
    const std::string path = undo + step.name;
    switch (step.action) {
      case Step::Make:
        // MakeUndoFile returns the path it wrote through the callback.
        EXPECT_EQ(validator->MakeUndoFile("/srv/app/a.dll", make), path);
        break;
      case Step::Fail:
        EXPECT_EQ(validator->MakeUndoFile("/srv/app/a.dll", [](const std::string&) { return -1; }),
                  "");
        break;
      case Step::Look:
        EXPECT_EQ(validator->GetUndoFileName("/srv/app/a.dll"), path);
        break;
      case Step::Written:
        vxtest::WriteFile(path, "someone else's");
        break;
      case Step::Removed:
        std::filesystem::remove(path);
        break;
      case Step::Deleted:
        // Eliminar returns 0 for this delete.
        EXPECT_EQ(validator->Eliminar(path), 0);
        break;
      case Step::NewValidator:
        validator = std::make_unique<V>();
        validator->SetVariable("updateundopath", undo);
        break;
    }
  }
}

// EnsureFolder creates every missing level and is true for an existing folder. A file in the way
// or an empty path gives false.
TEST(ValidatorFiles, EnsureFolder) {
  const std::string dir = vxtest::MakeTempDir("ensure");
  vxtest::WriteFile(dir + "file", "x");
  struct Case {
    std::string path;
    bool ok;
  };
  const std::vector<Case> cases = {
      {dir, true},           {dir + "a/b/c", true},     {dir + "x/y/z/", true},
      {dir + "file", false}, {dir + "file/sub", false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(V::EnsureFolder(c.path), c.ok) << c.path;
    if (c.ok) {
      EXPECT_TRUE(std::filesystem::is_directory(c.path)) << c.path;
    }
  }
}

// Installs a folder dialog on the platform for the length of one test.
class ValidatorFolderDialog : public ::testing::Test {
 protected:
  struct Answer {
    std::optional<std::string> folder;
    bool confirmed = false;
  };
  // Each call replaces the dialog. It records "start|title" in calls_, sets ok to confirmed and
  // returns folder, where nullopt stands for a dialog that could not be shown. It captures this,
  // so it must not outlive the fixture.
  void Answer(std::optional<std::string> folder, bool confirmed) {
    Platform().SetFolderDialog(
        [this, folder, confirmed](const std::string& start, const std::string& title, bool& ok) {
          calls_.push_back(start + "|" + title);
          ok = confirmed;
          return folder;
        });
  }
  // Removed so no later test sees a dialog that refers to a destroyed fixture.
  void TearDown() override { Platform().SetFolderDialog(nullptr); }
  TVxValidatorMaster v;
  std::vector<std::string> calls_;
};

// A confirmed answer comes back normalised: "C:\\Packs\\Nuevos" loses its drive and turns its
// backslashes into "/". An unconfirmed, missing or empty answer, or no dialog at all, gives
// kNotSelected.
TEST_F(ValidatorFolderDialog, ChooseFolder) {
  struct Case {
    std::optional<std::string> folder;
    bool confirmed;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"/home/u/packs", true, "/home/u/packs"},
      {"C:\\Packs\\Nuevos", true, "/Packs/Nuevos"},  // an answer from outside is normalised
      {"/home/u/packs", false, kNotSelected},        // closed without confirming
      {std::nullopt, false, kNotSelected},           // no dialog could be shown
      {"", true, kNotSelected},
  };
  for (const auto& c : cases) {
    Answer(c.folder, c.confirmed);
    EXPECT_EQ(v.ChooseFolder(nullptr, "/start/", "Título"), c.result) << c.folder.value_or("-");
  }
  // The dialog got the start folder and title unchanged.
  EXPECT_EQ(calls_.front(), "/start/|Título");
  Platform().SetFolderDialog(nullptr);
  EXPECT_EQ(v.ChooseFolder(nullptr, "/start/", "Título"), kNotSelected);
}

// SelectWorkFolder takes the first folder it can create, else the trimmed second, each with a
// trailing "/". blocked1 and blocked2 lie under a file, so neither can be made. Only then, and
// only with a title, it asks the dialog, starting at the second folder plus "/", and creates the
// answer, even "new/deep". A cancel, no dialog or an answer it cannot create gives "".
TEST_F(ValidatorFolderDialog, SelectWorkFolder) {
  const std::string dir = vxtest::MakeTempDir("work");
  vxtest::WriteFile(dir + "file", "x");
  const std::string blocked1 = dir + "file/one", blocked2 = dir + "file/two";
  struct Case {
    const char* what;
    std::string first, second, title;
    std::optional<std::string> answer;
    bool confirmed;
    std::string result;
    size_t dialogCalls;
  };
  const std::vector<Case> cases = {
      {"first", dir + "first", dir + "second", "T", dir + "chosen", true, dir + "first/", 0},
      {"second", blocked1, " " + dir + "second ", "T", dir + "chosen", true, dir + "second/", 0},
      {"chosen", blocked1, blocked2, "T", dir + "chosen", true, dir + "chosen/", 1},
      {"chosen new", blocked1, blocked2, "T", dir + "new/deep", true, dir + "new/deep/", 1},
      {"cancelled", blocked1, blocked2, "T", dir + "chosen", false, "", 1},
      {"no dialog", blocked1, blocked2, "T", std::nullopt, false, "", 1},
      {"unusable", blocked1, blocked2, "T", dir + "file/three", true, "", 1},
      {"no title", blocked1, blocked2, "", dir + "chosen", true, "", 0},
      {"empty", "", "", "", dir + "chosen", true, "", 0},
  };
  for (const auto& c : cases) {
    calls_.clear();
    Answer(c.answer, c.confirmed);
    EXPECT_EQ(v.SelectWorkFolder(c.first, c.second, nullptr, c.title), c.result) << c.what;
    ASSERT_EQ(calls_.size(), c.dialogCalls) << c.what;
    if (c.dialogCalls) {
      EXPECT_EQ(calls_[0], blocked2 + "/|T") << c.what;
    }
  }
  // "<No seleccionado>" never becomes a folder of that name.
  EXPECT_FALSE(std::filesystem::exists(kNotSelected));
}

// The root is matched without regard to case and cut off, leaving the leading backslash; a path
// without a root counts as HKLM and stays whole. The last case shows the codes are looked for
// anywhere in the path, HKLM before HKCU: "HKCU\\Software\\HKLM" yields HKLM and keeps
// "HKCU\\Software\\".
TEST(ValidatorRegistry, ExtractRegistryRoot) {
  struct Case {
    std::string path;
    RegRoot root;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"HKCU\\Software\\Brevant", RegRoot::HKCU, "\\Software\\Brevant"},
      {"hklm\\Software", RegRoot::HKLM, "\\Software"},
      {"HKCR\\.txt", RegRoot::HKCR, "\\.txt"},
      {"HKCC\\System", RegRoot::HKCC, "\\System"},
      {"HKUS\\.DEFAULT", RegRoot::HKUS, "\\.DEFAULT"},
      {"Software\\Brevant", RegRoot::HKLM, "Software\\Brevant"},
      {"HKCU\\Software\\HKLM", RegRoot::HKLM, "HKCU\\Software\\"},  // searched in a fixed order
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(V::ExtractRegistryRoot(path), c.root) << c.path;
    EXPECT_EQ(path, c.rest) << c.path;
  }
}

// GetApCodeDir reads a value from the store and returns it as a POSIX folder ending in "/",
// dropping a drive and a trailing file name; with parent true it goes up one more folder. Key and
// value names match without case, and a key without a root means HKLM. An empty or missing value,
// a missing key or the wrong root gives kAppNotFound.
TEST(ValidatorRegistry, GetApCodeDirReadsTheStore) {
  IVxPlatform& p = Platform();
  ASSERT_TRUE(p.RegWriteString(RegRoot::HKCU, "Software\\Brevant\\AB", "Path",
                               "C:\\Brevant\\Nominas\\nominas.exe"));
  ASSERT_TRUE(p.RegWriteString(RegRoot::HKLM, "Software\\Brevant\\CD", "Dir", "/opt/cd/bin/"));
  ASSERT_TRUE(p.RegWriteString(RegRoot::HKLM, "Software\\Brevant\\CD", "Empty", ""));
  struct Case {
    std::string key, value;
    bool parent;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"HKCU\\Software\\Brevant\\AB", "Path", false, "/Brevant/Nominas/"},
      {"hkcu\\software\\brevant\\ab", "PATH", true, "/Brevant/"},
      {"Software\\Brevant\\CD", "Dir", false, "/opt/cd/bin/"},
      {"HKLM\\Software\\Brevant\\CD", "Dir", true, "/opt/cd/"},
      {"HKLM\\Software\\Brevant\\CD", "Empty", false, kAppNotFound},
      {"HKLM\\Software\\Brevant\\CD", "Missing", false, kAppNotFound},
      {"HKCU\\Software\\Brevant\\ZZ", "Path", false, kAppNotFound},
      {"HKLM\\Software\\Brevant\\AB", "Path", false, kAppNotFound},  // other root
  };
  for (const auto& c : cases)
    EXPECT_EQ(V::GetApCodeDir(c.key, c.value, c.parent), c.result) << c.key << " " << c.value;
}

}  // namespace
}  // namespace vx
