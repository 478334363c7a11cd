// Shortcuts as freedesktop launchers: the fields read back, the Exec quoting
// checked by the desktop's own launcher (gio), folder creation, and a write
// that breaks at any step leaving the old launcher whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/VxFaultPlatform.h"
#include "support/VxChecks.h"
#include "support/VxFilesBench.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

// The keys of a desktop entry with their string escapes undone.
std::map<std::string, std::string> ReadEntry(const std::string& path) {
  // Lines without '=' are appended together under the "#group" key, so a lone header such as
  // "[Desktop Entry]" is stored as that key's whole value.
  std::map<std::string, std::string> keys;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      keys["#group"] += line;
      continue;
    }
    std::string value;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      // A backslash that ends the line has nothing after it to escape, so it is kept as a plain
      // character.
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char c = line[++i];
      // \s, \n, \t and \r become their characters, and any other escaped character stands for
      // itself: "x\\y" reads back as x\y and "a\sb" as "a b".
      value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    // A key that appears twice keeps the value of its later line.
    keys[line.substr(0, eq)] = value;
  }
  return keys;
}

TEST(FilesShortcut, FieldsReadBack) {
  struct Case {
    const char* name;
    std::string link, icon, work;
    std::map<std::string, std::string> expected;  // "" value: the key is absent
  };
  TFilesBench b;
  const std::vector<Case> cases = {
      {"AllFields",
       "menu/Brevant/Nómina",
       "/opt/b/Bitmaps/nom.ico",
       "/opt/b/Data/",
       {{"Name", "Nómina"}, {"Icon", "/opt/b/Bitmaps/nom.ico"}, {"Path", "/opt/b/Data/"}}},
      // A desktop shortcut without the company's name begins with a blank.
      {"LeadingBlankKept",
       "desk/ Nómina",
       "",
       "",
       {{"Name", " Nómina"}, {"Icon", ""}, {"Path", ""}}},
      {"TabBackslashAndTrailingBlank",
       "menu/a\tb ",
       "/i/x\\y.ico",
       "/w/x y/",
       {{"Name", "a\tb "}, {"Icon", "/i/x\\y.ico"}, {"Path", "/w/x y/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The link gets ".desktop" appended; the icon and working folder vary with each case, while
    // the target and the empty argument string stay fixed.
    b.fm.CreateShortcut(b.dir + c.link, "/opt/b/Bin/run", 0, c.icon, 1, c.work, "");
    const std::string path = b.dir + c.link + ".desktop";
    ASSERT_TRUE(Exists(path));
    // The launcher is written with mode 0755.
    EXPECT_EQ(ModeOf(path), 0755u);
    const auto keys = ReadEntry(path);
    EXPECT_EQ(keys.at("#group"), "[Desktop Entry]");
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Exec"), "/opt/b/Bin/run");
    for (const auto& [key, value] : c.expected) {
      // An empty icon or working folder must leave its key out of the entry entirely.
      if (value.empty())
        EXPECT_EQ(keys.count(key), 0u) << key;
      else
        EXPECT_EQ(keys.count(key) ? keys.at(key) : "<absent>", value) << key;
    }
    // The folder may hold launchers from earlier cases too; the check is that none of its regular
    // files is anything but a launcher.
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
      if (entry.is_regular_file()) {  // no temporary left
        EXPECT_EQ(entry.path().extension(), ".desktop") << entry.path();
      }
  }
}

struct ExecCase {
  const char* name;
  std::string target, args;
  std::string exec;               // the Exec line as written
  std::vector<std::string> argv;  // what the started program receives
};

// Arguments are split at blanks, with double quotes grouping words; plain words are written bare,
// and a word holding a backslash, $, `, ', ; or * is quoted; % is doubled; inside quotes each
// backslash is written as four in the file, since the entry's string escape halves them to two and
// the Exec quoting halves them again to one.
const std::vector<ExecCase> kExecCases = {
    {"Plain", "/p/run", "prog.vd5 -x", "Exec=/p/run prog.vd5 -x", {"prog.vd5", "-x"}},
    {"QuotedWordWithBlanks",
     "/p/run",
     "\"Mi Programa.vd5\" b",
     "Exec=/p/run \"Mi Programa.vd5\" b",
     {"Mi Programa.vd5", "b"}},
    {"Percent", "/p/run", "100% %f", "Exec=/p/run 100%% %%f", {"100%", "%f"}},
    {"Backslash",
     "/p/run",
     "C:\\Prog\\a.vd5",
     "Exec=/p/run \"C:\\\\\\\\Prog\\\\\\\\a.vd5\"",
     {"C:\\Prog\\a.vd5"}},
    {"ShellCharacters",
     "/p/run",
     "$HOME it's a;b `x` *",
     "Exec=/p/run \"\\\\$HOME\" \"it's\" \"a;b\" \"\\\\`x\\\\`\" \"*\"",
     {"$HOME", "it's", "a;b", "`x`", "*"}},
    {"TrailingBackslash",
     "/p/run",
     "C:\\Dir\\ z",
     "Exec=/p/run \"C:\\\\\\\\Dir\\\\\\\\\" z",
     {"C:\\Dir\\", "z"}},
    {"EmptyWord", "/p/run", "\"\" z", "Exec=/p/run \"\" z", {"", "z"}},
    {"TargetWithBlanksAndQuote", "/p/my \"run\" it", "", "Exec=\"/p/my \\\\\"run\\\\\" it\"", {}},
};

TEST(FilesShortcut, ExecQuotesEveryArgumentAsTheDesktopReadsIt) {
  TFilesBench b;
  for (const ExecCase& c : kExecCases) {
    SCOPED_TRACE(c.name);
    // Each case writes its own launcher under l/ named after the case, so the cases do not replace
    // each other.
    b.fm.CreateShortcut(b.dir + "l/" + c.name, c.target, 0, "", 1, "", c.args);
    const std::string text = ReadFile(b.dir + "l/" + c.name + ".desktop");
    // Surrounding the expected line with newlines proves the whole line matches, is not the first
    // line and ends with a newline.
    EXPECT_NE(text.find("\n" + c.exec + "\n"), std::string::npos) << text;
  }
}

// The desktop's launcher starts each shortcut: the program receives exactly
// the words it was given, whatever blanks, quotes and signs they hold.
TEST(FilesShortcut, TheDesktopLauncherPassesTheSameWords) {
  // Skips the test when the desktop launcher is not installed.
  if (::access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio (libglib2.0-bin) not installed";
  TFilesBench b;
  const std::string out = b.dir + "argv.txt";
  // The target path itself holds a blank, quotes, $, a backslash and backticks, so the Exec
  // quoting of the program is run through the launcher as well as that of its arguments.
  const std::string program = b.dir + "bin dir/it's \"the\" $prog\\`x`";
  // The script writes one bracketed line per argument to a temporary file and then renames it, so
  // the test never reads a half-written result.
  WriteFileMode(program,
                "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + out +
                    ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n",
                0755);
  // The launcher is pointed at folders inside the bench instead of the user's own home, data,
  // config and cache folders.
  const std::map<std::string, std::string> env = {{"HOME", b.dir + "home"},
                                                  {"XDG_DATA_HOME", b.dir + "home/data"},
                                                  {"XDG_CONFIG_HOME", b.dir + "home/config"},
                                                  {"XDG_CACHE_HOME", b.dir + "home/cache"},
                                                  {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                                                  {"GIO_USE_VFS", "local"}};
  for (const ExecCase& c : kExecCases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's output so that the wait below sees only this case's file.
    fs::remove(out);
    const std::string link = b.dir + "menu/" + c.name;
    b.fm.CreateShortcut(link, program, 0, "", 1, b.dir, c.args);
    const RunResult run = RunProgram("/usr/bin/gio", {"launch", link + ".desktop"}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The launched program runs on its own, so the test waits up to 100 × 50 ms, five seconds, for
    // its output file to appear.
    for (int i = 0; i < 100 && !Exists(out); ++i) ::usleep(50 * 1000);
    std::string expected;
    // With no arguments, as in TargetWithBlanksAndQuote, the expected text is empty, and the
    // script's redirection still creates an empty file.
    for (const std::string& word : c.argv) expected += "[" + word + "]\n";
    EXPECT_EQ(ReadFile(out), expected);
  }
}

TEST(FilesShortcut, CreatesTheFolderChainAndReplacesAnOldLauncher) {
  TFilesBench b;
  const std::string link = b.dir + "programs/Brevant/Sub/Nómina";
  // The programs folder already exists with a file in it; the Brevant/Sub chain below it must be
  // made.
  WriteFile(b.dir + "programs/keep", "");
  b.fm.CreateShortcut(link, "/old", 0, "", 1);
  // The second call replaces the launcher written by the first.
  b.fm.CreateShortcut(link, "/new", 0, "", 1);
  EXPECT_EQ(ReadEntry(link + ".desktop").at("Exec"), "/new");
  EXPECT_EQ(ModeOf(link + ".desktop"), 0755u);

  // A file where the folder should be: the folder cannot be made, the write fails.
  WriteFile(b.dir + "blocked", "a file");
  // The error quotes the full path of the launcher that could not be written, including its
  // .desktop ending.
  EXPECT_EQ(ErrorOf([&] { b.fm.CreateShortcut(b.dir + "blocked/x", "/p", 0, "", 1); }),
            "No se pudo crear el acceso directo \"" + b.dir + "blocked/x.desktop\".");
}

TEST(FilesShortcut, ABrokenWriteLeavesTheOldLauncherWhole) {
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  // The operation kinds counted and failed by the fault platform during a launcher write.
  const unsigned kinds = vx::fkOpenWrite | vx::fkWrite | vx::fkClose | vx::fkSetMode | vx::fkRename;
  TFilesBench b;
  const std::string link = b.dir + "menu/App";
  // The old launcher is written before counting, so the count below covers a write that replaces
  // an existing launcher.
  b.fm.CreateShortcut(link, "/old", 0, "", 1);
  const std::string old = ReadFile(link + ".desktop");
  fault.Reset();
  b.fm.CreateShortcut(link, "/new", 0, "", 1);
  // A replacing write must go through at least five of these operations, and each one is failed in
  // turn below.
  const int points = fault.Count(kinds);
  ASSERT_GE(points, 5);
  // Each round puts /old back, then fails the nth counted operation of the replacing write; the
  // old launcher must stay byte for byte and the hidden temporary beside it must be gone.
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("fault at operation " + std::to_string(n));
    b.fm.CreateShortcut(link, "/old", 0, "", 1);
    fault.Reset();
    fault.FailAt(n, kinds);
    EXPECT_NE(ErrorOf([&] { b.fm.CreateShortcut(link, "/new", 0, "", 1); }), "");
    EXPECT_EQ(ReadFile(link + ".desktop"), old);
    EXPECT_FALSE(Exists(b.dir + "menu/.App.desktop.tmp"));
  }
  fault.Reset();
  // Makes the first write report a full disk, and the old launcher must survive that too.
  fault.DiskFullAt(1);
  EXPECT_NE(ErrorOf([&] { b.fm.CreateShortcut(link, "/new", 0, "", 1); }), "");
  EXPECT_EQ(ReadFile(link + ".desktop"), old);
}

}  // namespace
}  // namespace vxtest
