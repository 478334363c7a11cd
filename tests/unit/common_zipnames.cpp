// Entry names of the zip component: wildcard masks and the path check that keeps extraction
// inside its target folder.
#include <gtest/gtest.h>

#include "common/VxZipNames.h"

namespace {

TEST(ZipNames, WildcardMatching) {
  struct Case {
    const char* text;
    const char* mask;
    bool match;
  } cases[] = {
      {"Info.ini", "Info.ini", true},
      {"INFO.INI", "info.ini", true},
      {"Info.ini", "*", true},
      {"", "*", true},
      {"a.txt", "*.txt", true},
      {"a.TXT", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false},
      {"*xb", "*b", true},
      {"abcabcabd", "*abd", true},
      {"abc", "a*b*c*", true},
      {"abc", "a*d", false},
      {"Server/app.dll", "server/*.DLL", true},
      {"Info.ini", "Info.in", false},
      {"Info.in", "Info.ini", false},
      // Masks of a whole path: "*.*" reaches names without a dot, "*." looks at the last name.
      {"Server/prog", "Server/*.*", true},
      {"Server.old/prog", "*.", true},
      {"Server/prog.exe", "Server/*.", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vx::MatchesWildcard(c.text, c.mask), c.match) << c.text << " ~ " << c.mask;
}

TEST(ZipNames, MasksSelectByOwnNameOrWholePath) {
  struct Case {
    std::vector<std::string> masks;
    const char* path;
    bool subfolders;
    bool selected;
  } cases[] = {
      {{}, "any/thing.txt", false, true},
      {{"Info.ini"}, "INFO.INI", false, true},
      {{"info.INI"}, "Info.ini", true, true},
      {{"Info.ini"}, "Server/Info.ini", false, false},  // own name only at the root
      {{"Info.ini"}, "Server/Info.ini", true, true},
      {{"*.txt"}, "a.txt", false, true},
      {{"*.txt"}, "Sub/b.txt", false, false},
      {{"*.txt"}, "Sub/Deep/c.TXT", true, true},
      {{"*"}, "Sub/", true, true},  // folder entry
      {{"*.txt"}, "Sub/", true, false},
      {{"Sub/*"}, "Sub/Deep/c.txt", false, true},  // a path mask reaches into folders
      {{"Sub\\*.txt"}, "Sub/b.txt", false, true},
      {{"sub/deep/*"}, "Sub/b.txt", true, false},
      {{"./Info.ini"}, "Info.ini", false, true},
      {{"*.dll", "Info.ini"}, "Info.ini", false, true},
      {{"*.dll", "Info.ini"}, "readme.txt", true, false},
      {{"Info.ini"}, "Server\\Info.ini", false, false},  // backslash counts as a separator
  };
  for (const Case& c : cases)
    EXPECT_EQ(vx::MasksSelect(c.masks, c.path, c.subfolders), c.selected)
        << c.path << " subfolders=" << c.subfolders;
}

TEST(ZipNames, SafeEntryPathsStayInsideTheTarget) {
  struct Case {
    const char* stored;
    const char* safe;  // nullptr: refused
  } cases[] = {
      {"a.txt", "a.txt"},
      {"Sub/Deep/c.txt", "Sub/Deep/c.txt"},
      {"Sub/", "Sub/"},
      {"Sub\\Win\\x.txt", "Sub/Win/x.txt"},
      {"./a//b.txt", "a/b.txt"},
      {"a/../b.txt", "b.txt"},  // climbs but stays inside
      {"./", ""},
      {"../evil.txt", nullptr},
      {"a/../../evil.txt", nullptr},
      {"..\\..\\evil.txt", nullptr},
      {"a\\..\\..\\evil.txt", nullptr},
      {"..", nullptr},
      {"/etc/passwd", nullptr},
      {"\\abs.txt", nullptr},
      {"//server/share/x", nullptr},
      {"C:/Windows/x.dll", nullptr},
      {"c:x.dll", nullptr},
      {"C:\\x.dll", nullptr},
      {"a/..", nullptr},  // a file entry without a name
      {"..a/b..", "..a/b.."},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = vx::SafeEntryPath(c.stored);
    if (c.safe) {
      ASSERT_TRUE(got.has_value()) << c.stored;
      EXPECT_EQ(*got, c.safe) << c.stored;
    } else {
      EXPECT_FALSE(got.has_value()) << c.stored << " -> " << got.value_or("");
    }
  }
}

}  // namespace
