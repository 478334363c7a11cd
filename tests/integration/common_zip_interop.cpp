// Zip component against the archivers a user has: archives made by Info-ZIP zip and 7-Zip
// (ZipCrypto and AES) are read, ours pass unzip's test and extract with unzip, and a large entry
// is streamed with bounded memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/VxSandbox.h"
#include "support/VxZipKit.h"
#include "zip_peak_memory.h"  // bench/, shared with the memory benchmark

namespace {

using namespace vxtest;
namespace fs = std::filesystem;
using vx::TVxZip;
using vxbench::PeakKiB;
using vxbench::ResetPeak;

const char* const kPassword = "Clave.De-Prueba_2024";

vxtest::RunResult Tool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workdir = "") {
  return vxtest::RunProgram(program, args, {{"LC_ALL", "C.UTF-8"}}, "", workdir);
}

std::string InfoZip(const std::string& tree, const std::string& password,
                    const std::string& level = "-6") {
  std::string archive = vxtest::MakeTempDir("arc") + "infozip.zip";
  auto r = Tool("/usr/bin/zip", {"-q", "-r", level, "-P", password, archive, "."}, tree);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return archive;
}

std::string SevenZip(const std::string& tree, const std::string& method, const std::string& level) {
  std::string archive = vxtest::MakeTempDir("arc") + "7z-" + method + ".zip";
  auto r = Tool(
      "/usr/bin/7z",
      {"a", "-tzip", "-bd", std::string("-p") + kPassword, "-mem=" + method, level, archive, "*"},
      tree);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  return archive;
}

// Test, then extraction compared with the source tree; a wrong password is refused.
void ExpectReadable(const std::string& archive, const std::string& tree, bool modes) {
  TVxZip test;
  SetUpUnzip(test, archive, "", kPassword);
  TEvents tested;
  tested.Attach(test);
  int rc = test.Test();
  EXPECT_TRUE(rc == vx::kZipOk || (rc == vx::kZipSkipped && tested.OnlyFolderSkips()))
      << rc << " " << test.LastErrorText();

  std::string target = vxtest::MakeTempDir("out");
  TVxZip unzip;
  SetUpUnzip(unzip, archive, target, kPassword);
  ASSERT_EQ(unzip.Unzip(), vx::kZipOk) << unzip.LastErrorText();
  EXPECT_EQ(Listing(target), Listing(tree));
  if (modes) {
    EXPECT_EQ(ModeOf(target + "Server/run.sh"), 0755u);
    EXPECT_EQ(ModeOf(target + "Server/private.cfg"), 0640u);
  }

  TVxZip wrong;
  SetUpUnzip(wrong, archive, "", "no-es-la-clave");
  EXPECT_EQ(wrong.Test(), vx::kZipWrongPassword);
}

TEST(ZipInterop, InfoZipArchivesAreTestedAndExtracted) {
  std::string tree = SampleTree();
  ExpectReadable(InfoZip(tree, kPassword), tree, true);
}

// 7-Zip's AES entries carry no CRC ("AE-2"): their authentication code must catch damage.
TEST(ZipInterop, SevenZipArchivesAreTestedAndExtracted) {
  std::string tree = SampleTree();
  struct Case {
    const char* method;
    const char* level;  // -mx=0 stores, so the stored path inside AES is read too
  } cases[] = {
      {"ZipCrypto", "-mx=5"}, {"AES256", "-mx=5"}, {"AES256", "-mx=0"}, {"AES128", "-mx=5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.level);
    std::string archive = SevenZip(tree, c.method, c.level);
    ExpectReadable(archive, tree, true);
    DamageEntry(archive, "bin/data.bin", 1000);
    TVxZip test;
    SetUpUnzip(test, archive, "", kPassword);
    EXPECT_EQ(test.Test(), vx::kZipDamagedEntry) << test.LastErrorText();
  }
}

TEST(ZipInterop, OurArchivesPassUnzipAndExtractWithIt) {
  std::string tree = SampleTree();
  std::string archive = vxtest::MakeTempDir("arc") + "ours.zip";
  TVxZip z;
  SetUpZip(z, archive, tree, kPassword);
  ASSERT_EQ(z.Zip(), vx::kZipOk) << z.LastErrorText();

  auto tested = Tool("/usr/bin/unzip", {"-P", kPassword, "-t", archive});
  EXPECT_EQ(tested.exitCode, 0) << tested.out << tested.err;
  EXPECT_NE(Tool("/usr/bin/unzip", {"-P", "no-es-la-clave", "-t", archive}).exitCode, 0);

  std::string target = vxtest::MakeTempDir("out");
  auto extracted = Tool("/usr/bin/unzip", {"-q", "-P", kPassword, archive, "-d", target});
  EXPECT_EQ(extracted.exitCode, 0) << extracted.out << extracted.err;
  EXPECT_EQ(Listing(target), Listing(tree));
  EXPECT_EQ(ModeOf(target + "Server/run.sh"), 0755u);

  auto seven = Tool("/usr/bin/7z", {"t", std::string("-p") + kPassword, archive});
  EXPECT_EQ(seven.exitCode, 0) << seven.out;
}

// The test reads every entry: a damaged one fails it, while extracting only another entry does
// not read the damaged one (which is why a pack is tested whole before its parts are used).
TEST(ZipInterop, DamagedEntryOfAnInfoZipArchiveFailsTheTest) {
  std::string tree = SampleTree();
  std::string archive = InfoZip(tree, kPassword);
  DamageEntry(archive, "bin/data.bin");
  TVxZip test;
  SetUpUnzip(test, archive, "", kPassword);
  EXPECT_EQ(test.Test(), vx::kZipDamagedEntry);

  std::string target = vxtest::MakeTempDir("out");
  TVxZip info;
  SetUpUnzip(info, archive, target, kPassword);
  info.FilesToProcess = {"info.ini"};
  EXPECT_EQ(info.Unzip(), vx::kZipOk);
  EXPECT_EQ(vxtest::ReadFile(target + "Info.ini"), vxtest::ReadFile(tree + "Info.ini"));

  TVxZip all;
  SetUpUnzip(all, archive, vxtest::MakeTempDir("out"), kPassword);
  EXPECT_EQ(all.Unzip(), vx::kZipDamagedEntry);
}

// A wrong password passes the one-byte check of a traditionally encrypted
// entry once in 256: the first entry then reads as damaged, but the archive
// is still reported as encrypted with another password.
TEST(ZipInterop, AWrongPasswordThatPassesTheFirstEntrysCheckIsStillAWrongPassword) {
  const std::string archive = InfoZip(SampleTree(), kPassword);
  // The first encrypted file and a wrong password its check byte accepts.
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  zip_int64_t first = -1;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0) && first < 0; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && st.size > 0 &&
        st.encryption_method != ZIP_EM_NONE)
      first = i;
  }
  ASSERT_GE(first, 0);
  std::string wrong;
  for (int n = 0; n < 100000 && wrong.empty(); ++n) {
    const std::string candidate = "Otra-Clave-" + std::to_string(n);
    if (zip_file_t* f = zip_fopen_index_encrypted(za, zip_uint64_t(first), 0, candidate.c_str())) {
      zip_fclose(f);
      wrong = candidate;
    }
  }
  zip_close(za);
  ASSERT_FALSE(wrong.empty());

  TVxZip test;
  SetUpUnzip(test, archive, "", wrong);
  EXPECT_EQ(test.Test(), vx::kZipWrongPassword);
  TVxZip all;
  SetUpUnzip(all, archive, vxtest::MakeTempDir("out"), wrong);
  EXPECT_EQ(all.Unzip(), vx::kZipWrongPassword);
}

TEST(ZipInterop, LargeEntryIsStreamedWithBoundedMemory) {
  constexpr size_t kMiB = size_t(1) << 20, kSize = 200 * kMiB;
  std::string tree = vxtest::MakeTempDir("large");
  {
    std::ofstream out(tree + "large.bin", std::ios::binary);
    std::string noise = Bytes(kMiB, 7), text = Bytes(kMiB, 8, true);
    for (size_t i = 0; i < kSize / kMiB; ++i) {
      noise[i % kMiB] ^= char(i);  // no two blocks alike
      out << (i % 2 ? noise : text);
    }
  }
  std::string archive = InfoZip(tree, kPassword, "-1");
  std::string target = vxtest::MakeTempDir("out");
  TVxZip unzip;
  SetUpUnzip(unzip, archive, target, kPassword);

  ResetPeak();
  long before = PeakKiB();
  ASSERT_EQ(unzip.Unzip(), vx::kZipOk) << unzip.LastErrorText();
  long grown = PeakKiB() - before;
  EXPECT_LT(grown, 32 * 1024) << "peak grew by " << grown << " KiB";
  EXPECT_EQ(fs::file_size(target + "large.bin"), kSize);

  // And the other way: our archive of it, with bounded memory, passes unzip's test.
  std::string ours = vxtest::MakeTempDir("arc") + "large.zip";
  TVxZip z;
  SetUpZip(z, ours, tree, kPassword);
  ResetPeak();
  before = PeakKiB();
  ASSERT_EQ(z.Zip(), vx::kZipOk) << z.LastErrorText();
  EXPECT_LT(PeakKiB() - before, 32 * 1024);
  EXPECT_EQ(Tool("/usr/bin/unzip", {"-qq", "-P", kPassword, "-t", ours}).exitCode, 0);
}

}  // namespace
