// File name rules of the file master: masks, extensions, registrable names.
#include <gtest/gtest.h>

#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"

namespace {

// Masks mean what pack authors write them for on a file system without case.
TEST(FilesNames, MasksMatchAsPackAuthorsWriteThem) {
  struct Row {
    const char* name;
    const char* mask;
    bool match;
  };
  for (const Row& r : std::initializer_list<Row>{
           // "*" and "*.*" match every name, with or without a dot.
           {"nominas", "*", true},
           {"nominas", "*.*", true},
           {"puesto.cfg", "*.*", true},
           {"a.b.c", "*.*", true},
           {".oculto", "*.*", true},
           // "*." matches the names without an extension only.
           {"nominas", "*.", true},
           {"puesto.cfg", "*.", false},
           {".oculto", "*.", false},
           {"nominas", "nom*.", true},
           {"nominas", "NOMINAS.", true},
           // A final ".*" also matches the name without its extension.
           {"nominas", "nominas.*", true},
           {"nominas.exe", "NOMINAS.*", true},
           {"nominasx", "nominas.*", false},
           // Extensions, '?' for exactly one character (an accented letter is one).
           {"App.EXE", "*.exe", true},
           {"a.b.c", "*.c", true},
           {"a.txt.bak", "*.txt", false},
           {"abc", "a?c", true},
           {"ac", "a?c", false},
           {"año.txt", "a?o.txt", true},
           {"año.txt", "a??o.txt", false},
           {"readme.txt", "*me*", true},
           {"readme.txt", "*me", false},
           {"aaab", "*a*b", true},
           {"x", "", false},
           // Without case, Spanish letters included.
           {"PUESTO.CFG", "puesto.cfg", true},
           {"Ñu.txt", "ñu.txt", true},
           {"ÁRBOL", "árbol", true},
           {"año", "ano", false},
           {"\xC3"
            "ABC",
            "\xC3"
            "abc",
            true},  // not UTF-8: its ASCII letters still fold
           {"×", "÷", false}})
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
