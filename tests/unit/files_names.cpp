// File name rules of the file master: masks, extensions, registrable names.
#include <gtest/gtest.h>

#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"

namespace {

TEST(FilesNames, MaskMatchesWithoutCase) {
  struct Row {
    const char* name;
    const char* mask;
    bool match;
  };
  for (const Row& r : std::initializer_list<Row>{{"App.EXE", "*.exe", true},
                                                 {"app.exe", "*", true},
                                                 {"app", "*.*", false},
                                                 {"a.b.c", "*.c", true},
                                                 {"abc", "a?c", true},
                                                 {"ac", "a?c", false},
                                                 {"readme.txt", "*me*", true},
                                                 {"readme.txt", "*me", false},
                                                 {"x", "", false},
                                                 {"aaab", "*a*b", true},
                                                 {"Ñu.txt", "ñu.txt", false}})
    EXPECT_EQ(vx::MatchesMask(r.name, r.mask), r.match) << r.name << " ~ " << r.mask;
}

TEST(FilesNames, ChangeExtensionReplacesOnlyTheFileNamesExtension) {
  struct Row {
    const char* path;
    const char* ext;
    const char* expected;
  };
  for (const Row& r : std::initializer_list<Row>{{"/Prog/App.exe", "ver", "/Prog/App.ver"},
                                                 {"/Prog/App", "ver", "/Prog/App.ver"},
                                                 {"  /Prog/App.exe  ", "ver", "/Prog/App.ver"},
                                                 {"/Pro.g/App", "ver", "/Pro.g/App.ver"},
                                                 {"/Prog/a.b.exe", "ver", "/Prog/a.b.ver"},
                                                 {"App.", "ver", "App.ver"}})
    EXPECT_EQ(vx::TVxFileMaster::ChangeExtension(r.path, r.ext), r.expected) << r.path;
}

TEST(FilesNames, RegistrableNamesEndInOcxOrDll) {
  EXPECT_TRUE(vx::TVxFileMaster::IsRegistrable("/x/Grid.Ocx"));
  EXPECT_TRUE(vx::TVxFileMaster::IsRegistrable("comp.DLL"));
  EXPECT_FALSE(vx::TVxFileMaster::IsRegistrable("/x/App.exe"));
  EXPECT_FALSE(vx::TVxFileMaster::IsRegistrable("/x/dll"));
}

}  // namespace
