// Component registration with real libraries, directly and when the copy
// replaces a component.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/VxChecks.h"
#include "support/VxFilesBench.h"

using namespace vxtest;

namespace {

// Bench whose fixture library appends each call it receives to reg.log inside the bench folder;
// the constructor also clears any forced answer so every bench starts without one.
struct TRegisterBench : TFilesBench {
  std::string log = dir + "reg.log";
  TRegisterBench() {
    // Overwrite flag 1 replaces a log path left in the environment by an earlier bench.
    setenv("VXFIX_REG_LOG", log.c_str(), 1);
    unsetenv("VXFIX_REG_ANSWER");
  }
  // A test may set the answer after the bench was built, as the first test does, so it is cleared
  // again here to keep it out of later tests.
  ~TRegisterBench() { unsetenv("VXFIX_REG_ANSWER"); }
  // Copies a fixture into dir/c under the given name and returns that path;
  // std::filesystem::copy_file throws if the target already exists, so each name can be used only
  // once per bench.
  std::string Component(const std::string& fixture, const std::string& name) {
    std::filesystem::create_directories(dir + "c");
    std::filesystem::copy_file(FixturePath(fixture), dir + "c/" + name);
    return dir + "c/" + name;
  }
};

TEST(FilesRegister, RegistrableLibraryIsAskedToRegisterAndUnregister) {
  TRegisterBench b;
  const std::string comp = b.Component("vxfix_registrable", "grid.ocx");
  EXPECT_TRUE(b.fm.Register(comp));
  EXPECT_TRUE(b.fm.Unregister(comp));
  // One log line per call, in call order: the component was asked to register and then to
  // unregister.
  EXPECT_EQ(ReadFile(b.log), "register\nunregister\n");
  // With this answer forced, Register on the same component reports false instead of raising.
  setenv("VXFIX_REG_ANSWER", "-2147467259", 1);  // a failure status
  EXPECT_FALSE(b.fm.Register(comp));
}

TEST(FilesRegister, WhatCannotBeRegistered) {
  TRegisterBench b;
  const std::string plain = b.Component("vxfix_plain", "plain.dll");
  EXPECT_EQ(ErrorOf([&] { b.fm.Register(plain); }), "El archivo no es registrable.");
  // Passing false for the second argument keeps the same refusal from raising an error.
  EXPECT_TRUE(b.fm.Register(plain, false));  // silenced failures answer true
  WriteFile(b.dir + "c/text.dll", "no library");
  // Unlike the plain library, a file that is not a library and a missing file both answer false
  // without raising, even with failures not silenced.
  for (const std::string& file : {b.dir + "c/text.dll", b.dir + "c/missing.dll"}) {
    EXPECT_FALSE(b.fm.Register(file)) << file;
    EXPECT_FALSE(b.fm.Unregister(file, false)) << file;
  }
  // No fixture entry point ran for any of these files, so the log was never created.
  EXPECT_FALSE(Exists(b.log));
}

TEST(FilesRegister, CopyUnregistersTheOldComponentAndRegistersTheNewOne) {
  TRegisterBench b;
  const std::string source = b.Component("vxfix_registrable", "comp.dll");
  const std::string target = b.dir + "app/comp.dll";
  // Copy answers 1 on success; there is nothing at the target yet, so the first copy only
  // registers.
  ASSERT_EQ(b.Copy(source, target), 1);
  EXPECT_EQ(ReadFile(b.log), "register\n");
  ASSERT_EQ(b.Copy(source, target), 1);
  // The second copy finds the component already in place, unregisters it, and then registers the
  // new copy.
  EXPECT_EQ(ReadFile(b.log), "register\nunregister\nregister\n");
}

}  // namespace
