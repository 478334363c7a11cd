// Zip component on its own: round trips, masks, result numbers of damaged or refused archives,
// skips, permission bits, progress and abort.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/VxSandbox.h"
#include "support/VxZipKit.h"

namespace {

using namespace vxtest;
using vx::TVxZip;

// This one password is used wherever a test needs an encrypted archive; runs with "" go through
// the same paths without encryption.
const char* const kPassword = "Pw-de_prueba.2024!";

// Makes an archive of the sample tree with our component.
std::string ZipSample(const std::string& password, std::string* tree = nullptr) {
  // Each call builds a fresh sample tree and a fresh archive folder, so tests never share files;
  // tree receives the source folder for later comparison.
  std::string source = SampleTree();
  if (tree) *tree = source;
  std::string archive = vxtest::MakeTempDir("arc") + "pack.zip";
  TVxZip z;
  SetUpZip(z, archive, source, password);
  // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_EQ(z.Zip(), vx::kZipOk) << z.LastErrorText();
  return archive;
}

TEST(Zip, RoundTripKeepsTreeBytesAndPermissions) {
  for (const char* password : {"", kPassword}) {
    SCOPED_TRACE(std::string("password: ") + password);
    std::string tree;
    std::string archive = ZipSample(password, &tree);

    TVxZip test;
    SetUpUnzip(test, archive, "", password);
    TEvents tested;
    tested.Attach(test);
    // Folder entries have nothing to test: reported with reason 106, hence 527.
    EXPECT_EQ(test.Test(), vx::kZipSkipped) << test.LastErrorText();
    // Both checks are needed: an empty skip list would also pass OnlyFolderSkips.
    EXPECT_FALSE(tested.skips.empty());
    EXPECT_TRUE(tested.OnlyFolderSkips());

    std::string target = vxtest::MakeTempDir("out");
    // The stale Info.ini proves that extraction overwrites an existing file when SkipIfExisting is
    // left off.
    vxtest::WriteFile(target + "Info.ini", "old content to be overwritten");
    TVxZip unzip;
    SetUpUnzip(unzip, archive, target, password);
    TEvents extracted;
    extracted.Attach(unzip);
    ASSERT_EQ(unzip.Unzip(), vx::kZipOk) << unzip.LastErrorText();
    EXPECT_TRUE(extracted.skips.empty());
    // Equal listings mean the same paths with the same contents byte for byte, and folders too.
    EXPECT_EQ(Listing(target), Listing(tree));
    EXPECT_EQ(ModeOf(target + "Server/run.sh"), 0755u);
    EXPECT_EQ(ModeOf(target + "Server/private.cfg"), 0640u);
    // A run that succeeds must leave no part file behind either.
    EXPECT_FALSE(AnyPartFileUnder(target));
  }
}

// With BasePath set to the file's own folder, the entry is stored as "run.sh" with no folder, so
// extraction yields one file at the target root.
TEST(Zip, SingleFileIsStoredByItsBareName) {
  std::string tree = SampleTree();
  std::string archive = vxtest::MakeTempDir("arc") + "one.zip";
  TVxZip z;
  z.ZipFilename = archive;
  z.BasePath = tree + "Server/";
  z.FilesToProcess = {"run.sh"};
  ASSERT_EQ(z.Zip(), vx::kZipOk) << z.LastErrorText();

  std::string target = vxtest::MakeTempDir("out");
  TVxZip u;
  SetUpUnzip(u, archive, target, "");
  ASSERT_EQ(u.Unzip(), vx::kZipOk);
  EXPECT_EQ(Listing(target),
            (std::map<std::string, std::string>{{"run.sh", "#!/bin/sh\necho ok\n"}}));
}

// The second Zip on the same path adds to the archive instead of recreating it: keep.txt from the
// first run survives, and same.txt holds the second content.
TEST(Zip, ZippingIntoAnExistingArchiveAddsAndReplaces) {
  std::string a = vxtest::MakeTempDir("a"), b = vxtest::MakeTempDir("b");
  vxtest::WriteFile(a + "keep.txt", "keep");
  vxtest::WriteFile(a + "same.txt", "first");
  vxtest::WriteFile(b + "same.txt", "second");
  std::string archive = vxtest::MakeTempDir("arc") + "x.zip";
  for (const std::string& base : {a, b}) {
    TVxZip z;
    SetUpZip(z, archive, base, kPassword);
    ASSERT_EQ(z.Zip(), vx::kZipOk) << z.LastErrorText();
  }
  std::string target = vxtest::MakeTempDir("out");
  TVxZip u;
  SetUpUnzip(u, archive, target, kPassword);
  ASSERT_EQ(u.Unzip(), vx::kZipOk) << u.LastErrorText();
  EXPECT_EQ(Listing(target),
            (std::map<std::string, std::string>{{"keep.txt", "keep"}, {"same.txt", "second"}}));
}

TEST(Zip, MasksSelectWhatIsExtracted) {
  std::string source = vxtest::MakeTempDir("src");
  for (const char* name :
       {"Info.ini", "a.txt", "d.bin", "Sub/INFO.INI", "Sub/b.txt", "Sub/Deep/c.TXT"})
    vxtest::WriteFile(source + name, name);
  std::string archive = vxtest::MakeTempDir("arc") + "m.zip";
  TVxZip z;
  SetUpZip(z, archive, source, kPassword);
  ASSERT_EQ(z.Zip(), vx::kZipOk);

  struct Case {
    std::vector<std::string> masks;
    bool subfolders;
    std::vector<std::string> files;  // files expected in the target
  } cases[] = {
      {{"info.INI"}, false, {"Info.ini"}},
      {{"INFO.INI"}, true, {"Info.ini", "Sub/INFO.INI"}},
      {{"*.txt"}, false, {"a.txt"}},
      {{"*.txt"}, true, {"Sub/Deep/c.TXT", "Sub/b.txt", "a.txt"}},
      {{"Sub/*"}, false, {"Sub/Deep/c.TXT", "Sub/INFO.INI", "Sub/b.txt"}},
      {{"sub/deep/*.txt", "d.bin"}, false, {"Sub/Deep/c.TXT", "d.bin"}},
      {{"*"}, true, {"Info.ini", "Sub/Deep/c.TXT", "Sub/INFO.INI", "Sub/b.txt", "a.txt", "d.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masks.front() + (c.subfolders ? " (subfolders)" : ""));
    std::string target = vxtest::MakeTempDir("out");
    TVxZip u;
    SetUpUnzip(u, archive, target, kPassword);
    u.FilesToProcess = c.masks;
    u.ProcessSubfolders = c.subfolders;
    ASSERT_EQ(u.Unzip(), vx::kZipOk) << u.LastErrorText();
    std::vector<std::string> files;
    // Folders are dropped, and Listing returns a std::map, so files come sorted by byte order;
    // that is why "Sub/..." comes before "a.txt".
    for (auto& [path, content] : Listing(target))
      if (content != "<dir>") files.push_back(path);
    EXPECT_EQ(files, c.files);
  }
}

// A mask that matches no entry, and zipping an empty folder, both give kZipNothingToDo rather than
// success.
TEST(Zip, NothingSelectedIsAFailure) {
  std::string archive = ZipSample("");
  TVxZip u;
  SetUpUnzip(u, archive, vxtest::MakeTempDir("out"), "");
  u.FilesToProcess = {"missing.ini"};
  EXPECT_EQ(u.Unzip(), vx::kZipNothingToDo);

  TVxZip z;
  SetUpZip(z, vxtest::MakeTempDir("arc") + "none.zip", vxtest::MakeTempDir("empty"), "");
  EXPECT_EQ(z.Zip(), vx::kZipNothingToDo);
}

// Broken archives and bad settings give their own failure number, in the test and in the
// extraction, and never leave a file that looks complete.
TEST(Zip, FailuresHaveDistinctNumbersAndLeaveNoPartialFile) {
  std::string good = ZipSample(kPassword);
  std::string folder = vxtest::MakeTempDir("bad");
  std::string damaged = folder + "damaged.zip";
  vxtest::WriteFile(damaged, vxtest::ReadFile(good));
  // Only the data of Info.ini is corrupted, so the archive still opens and the failure shows as a
  // CRC error on that entry.
  DamageEntry(damaged, "Info.ini");
  std::string truncated = folder + "truncated.zip";
  std::string bytes = vxtest::ReadFile(good);
  // Keeping two thirds of the bytes drops the zip central directory at the end, so the archive
  // cannot be opened at all.
  vxtest::WriteFile(truncated, bytes.substr(0, bytes.size() * 2 / 3));
  std::string text = folder + "text.zip";
  vxtest::WriteFile(text, "this is not an archive at all, only some text");
  // The traditional cipher checks one byte of the password, so 1 wrong password in 256 passes
  // that check and then reads as damaged data. Take the first of a few wrong passwords that the
  // check refuses, for the whole archive and for Info.ini alone; a component that never tells a
  // wrong password finds none.
  std::string wrong;
  // At most eight candidates are tried. probe tests the whole archive, and probeOne extracts only
  // Info.ini, just as each case does below.
  for (int i = 0; i < 8 && wrong.empty(); ++i) {
    std::string candidate = "otra-clave-" + std::to_string(i);
    TVxZip probe, probeOne;
    SetUpUnzip(probe, good, "", candidate);
    SetUpUnzip(probeOne, good, vxtest::MakeTempDir("probe"), candidate);
    probeOne.FilesToProcess = {"Info.ini"};
    // Both runs must avoid the damaged-entry result, because the wrong-password row expects
    // kZipWrongPassword from Test and from Unzip alike.
    if (probe.Test() != vx::kZipDamagedEntry && probeOne.Unzip() != vx::kZipDamagedEntry)
      wrong = candidate;
  }
  // Each candidate slips through the one-byte check 1 time in 256, so eight in a row are about
  // 2^-64 unlikely.
  ASSERT_FALSE(wrong.empty());

  struct Case {
    const char* what;
    std::string archive;
    std::string password;
    int result;
  } cases[] = {
      {"missing archive", folder + "nothing.zip", kPassword, vx::kZipArchiveMissing},
      {"empty archive name", "", kPassword, vx::kZipBadProperties},
      {"not an archive", text, kPassword, vx::kZipNotAnArchive},
      {"truncated", truncated, kPassword, vx::kZipNotAnArchive},
      {"wrong password", good, wrong, vx::kZipWrongPassword},
      {"no password", good, "", vx::kZipWrongPassword},
      {"damaged data (CRC)", damaged, kPassword, vx::kZipDamagedEntry},
  };
  // Each case runs Test over the whole archive, then Unzip of Info.ini alone into a fresh folder.
  // Both must return the same number, Test must set an error text, and nothing may land in the
  // target.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVxZip test;
    SetUpUnzip(test, c.archive, "", c.password);
    EXPECT_EQ(test.Test(), c.result);
    EXPECT_FALSE(test.LastErrorText().empty());

    std::string target = vxtest::MakeTempDir("out");
    TVxZip unzip;
    SetUpUnzip(unzip, c.archive, target, c.password);
    unzip.FilesToProcess = {"Info.ini"};  // the damaged entry
    EXPECT_EQ(unzip.Unzip(), c.result);
    EXPECT_FALSE(vxtest::Exists(target + "Info.ini"));
    EXPECT_FALSE(AnyPartFileUnder(target));
  }
  // The text file given as an archive must still hold its bytes, so a failed read does not rewrite
  // the file it was given.
  EXPECT_EQ(vxtest::ReadFile(text), "this is not an archive at all, only some text");
}

// A regular file used as a folder in the path makes it impossible to create the archive's folder
// or the target folder; both directions must report kZipWriteFailed.
TEST(Zip, UnwritableArchiveOrTargetIsAWriteFailure) {
  std::string tree = SampleTree();
  std::string blocker = vxtest::MakeTempDir("blk") + "file";
  vxtest::WriteFile(blocker, "a file where a folder is needed");
  TVxZip z;
  SetUpZip(z, blocker + "/sub/x.zip", tree, "");
  EXPECT_EQ(z.Zip(), vx::kZipWriteFailed);

  std::string archive = ZipSample("");
  TVxZip u;
  SetUpUnzip(u, archive, blocker + "/out/", "");
  EXPECT_EQ(u.Unzip(), vx::kZipWriteFailed);
}

// Archives whose entries would land outside the target are refused before anything is written.
TEST(Zip, EntriesLeavingTheTargetAreRefused) {
  // The names escape by "..", by backslash separators, by an absolute Unix path, or by a drive
  // letter with or without a separator.
  const char* unsafe[] = {"../evil.txt",  "../../evil.txt",      "a/../../evil.txt",
                          "..\\evil.txt", "a\\..\\..\\evil.txt", "/tmp/vx-evil.txt",
                          "C:/evil.txt",  "C:evil.txt",          "C:\\evil.txt"};
  for (const char* name : unsafe) {
    SCOPED_TRACE(name);
    std::string outer = vxtest::MakeTempDir("outer");
    // The target sits two levels below outer, so even "../../evil.txt" would land inside the
    // sandbox, where Listing can catch it.
    std::string target = outer + "in/deeper/";
    std::string archive = vxtest::MakeTempDir("arc") + "evil.zip";
    // The unsafe name sits between two harmless ones. The refusal must therefore come from a check
    // of every name before any writing, which the absence of fine.txt proves.
    WriteRawArchive(archive, {{"fine.txt", "fine"}, {name, "evil"}, {"zlast.txt", "last"}});
    auto before = Listing(vxtest::SandboxRoot());
    for (bool testOnly : {true, false}) {
      TVxZip u;
      SetUpUnzip(u, archive, target, "");
      TEvents events;
      events.Attach(u);
      EXPECT_EQ(testOnly ? u.Test() : u.Unzip(), vx::kZipUnsafeEntry);
      // No progress event at all shows the check ran before the work began; this holds for Test
      // and for Unzip.
      EXPECT_TRUE(events.percents.empty());  // refused before any work
    }
    EXPECT_EQ(Listing(vxtest::SandboxRoot()),
              before);  // nothing written anywhere, not even fine.txt
    EXPECT_FALSE(vxtest::Exists("/tmp/vx-evil.txt"));
  }
}

// A symbolic link entry is neither created nor written as a file. It is reported once with
// kZipSkipLinkEntry, a.txt is still extracted, and the run returns kZipSkipped.
TEST(Zip, SymbolicLinkEntriesAreSkipped) {
  std::string archive = vxtest::MakeTempDir("arc") + "link.zip";
  WriteRawArchive(archive, {{"link", "/etc/passwd", S_IFLNK | 0777}, {"a.txt", "a"}});
  std::string target = vxtest::MakeTempDir("out");
  TVxZip u;
  SetUpUnzip(u, archive, target, "");
  TEvents events;
  events.Attach(u);
  EXPECT_EQ(u.Unzip(), vx::kZipSkipped);
  EXPECT_EQ(events.skips,
            (std::vector<std::pair<std::string, int>>{{"link", vx::kZipSkipLinkEntry}}));
  EXPECT_EQ(Listing(target), (std::map<std::string, std::string>{{"a.txt", "a"}}));
}

// FAT attributes, no attributes and an empty Unix mode all give 0644; the read-only flag in 0x21
// does not remove the write bit. Stored Unix bits are kept exactly, including bits in the high
// half behind the 0x8000 flag on a DOS host. The same modes must hold under all three umasks.
TEST(Zip, EntriesWithoutUnixBitsAreExtractedAs0644WhateverTheUmask) {
  std::string archive = vxtest::MakeTempDir("arc") + "modes.zip";
  WriteRawArchive(archive,
                  {// Made on Windows: FAT attributes only (archive, read-only, hidden).
                   {"windows.exe", "w", 0, ZIP_OPSYS_DOS, 0x20},
                   {"readonly.txt", "r", 0, ZIP_OPSYS_DOS, 0x21},
                   {"hidden.cfg", "h", 0, ZIP_OPSYS_DOS, 0x22},
                   // No attributes at all, and Unix with an empty mode.
                   {"bare.txt", "b", 0, ZIP_OPSYS_DOS, 0},
                   {"empty-mode", "e", 0, ZIP_OPSYS_UNIX, 0100000u << 16},
                   // Unix bits, as Info-ZIP stores them and as 7-Zip does (its 0x8000 flag).
                   {"unix.sh", "u", 0750},
                   {"sevenzip.sh", "s", 0, ZIP_OPSYS_DOS, (0100755u << 16) | 0x8000u | 0x20u}});
  for (mode_t umask : {mode_t(0077), mode_t(0002), mode_t(0)}) {
    SCOPED_TRACE("umask " + std::to_string(umask));
    // The umask is changed only around Unzip and restored before any ASSERT, because an ASSERT
    // returns at once and would leave the process umask changed for later tests.
    const mode_t previous = ::umask(umask);
    std::string target = vxtest::MakeTempDir("out");
    TVxZip u;
    SetUpUnzip(u, archive, target, "");
    const int result = u.Unzip();
    ::umask(previous);
    ASSERT_EQ(result, vx::kZipOk) << u.LastErrorText();
    for (const char* name : {"windows.exe", "readonly.txt", "hidden.cfg", "bare.txt", "empty-mode"})
      EXPECT_EQ(ModeOf(target + name), 0644u) << name;
    EXPECT_EQ(ModeOf(target + "unix.sh"), 0750u);
    EXPECT_EQ(ModeOf(target + "sevenzip.sh"), 0755u);
  }
}

// With FoldersWithoutCase, folders whose names differ only by case go into the first spelling met
// in the archive, so "client/Sub" lands in "CLIENT/Sub" and "CLIENT/SUB" joins it. The comparison
// also covers "Año" and "AÑO". With it off, each spelling is its own folder.
TEST(Zip, FoldersDifferingOnlyInCaseAreOneFolderWhenAsked) {
  std::string archive = vxtest::MakeTempDir("arc") + "case.zip";
  WriteRawArchive(archive, {{"CLIENT/", ""},
                            {"CLIENT/a.txt", "a"},
                            {"Client/b.txt", "b"},
                            {"client/Sub/c.txt", "c"},
                            {"CLIENT/SUB/d.txt", "d"},
                            {"Año/e.txt", "e"},
                            {"AÑO/f.txt", "f"},
                            {"other/A.TXT", "upper"},
                            {"other/a.txt", "lower"}});
  struct Case {
    bool withoutCase;
    std::map<std::string, std::string> listing;
  } cases[] = {
      {true,
       {{"CLIENT", "<dir>"},
        {"CLIENT/a.txt", "a"},
        {"CLIENT/b.txt", "b"},
        {"CLIENT/Sub", "<dir>"},
        {"CLIENT/Sub/c.txt", "c"},
        {"CLIENT/Sub/d.txt", "d"},
        {"Año", "<dir>"},
        {"Año/e.txt", "e"},
        {"Año/f.txt", "f"},
        {"other", "<dir>"},
        // Files are never merged: both stay for whoever reads them to see.
        {"other/A.TXT", "upper"},
        {"other/a.txt", "lower"}}},
      {false,
       {{"CLIENT", "<dir>"},
        {"CLIENT/a.txt", "a"},
        {"CLIENT/SUB", "<dir>"},
        {"CLIENT/SUB/d.txt", "d"},
        {"Client", "<dir>"},
        {"Client/b.txt", "b"},
        {"client", "<dir>"},
        {"client/Sub", "<dir>"},
        {"client/Sub/c.txt", "c"},
        {"Año", "<dir>"},
        {"Año/e.txt", "e"},
        {"AÑO", "<dir>"},
        {"AÑO/f.txt", "f"},
        {"other", "<dir>"},
        {"other/A.TXT", "upper"},
        {"other/a.txt", "lower"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withoutCase ? "folders without case" : "folders with case");
    std::string target = vxtest::MakeTempDir("out");
    TVxZip u;
    SetUpUnzip(u, archive, target, "");
    u.FoldersWithoutCase = c.withoutCase;
    ASSERT_EQ(u.Unzip(), vx::kZipOk) << u.LastErrorText();
    EXPECT_EQ(Listing(target), c.listing);
  }
}

// With SkipIfExisting the old Info.ini is kept. Unzip with paths creates folder entries instead of
// skipping them, so the existing file is the only skip. The run still ends at 100 % and returns
// kZipSkipped.
TEST(Zip, SkipIfExistingKeepsTheFileAndReportsIt) {
  std::string archive = ZipSample("");
  std::string target = vxtest::MakeTempDir("out");
  vxtest::WriteFile(target + "Info.ini", "mine");
  TVxZip u;
  SetUpUnzip(u, archive, target, "");
  u.SkipIfExisting = true;
  TEvents events;
  events.Attach(u);
  EXPECT_EQ(u.Unzip(), vx::kZipSkipped);
  EXPECT_EQ(vxtest::ReadFile(target + "Info.ini"), "mine");
  EXPECT_EQ(events.skips,
            (std::vector<std::pair<std::string, int>>{{"Info.ini", vx::kZipSkipExisting}}));
  EXPECT_EQ(events.percents.back(), 100);
}

// Without PreservePaths every file lands at the target root by its bare name. Folder entries are
// skipped, which alone makes the result kZipSkipped, and no Server folder is created.
TEST(Zip, WithoutPreservePathsFilesLandFlatAndFolderEntriesAreSkipped) {
  std::string archive = ZipSample("");
  std::string target = vxtest::MakeTempDir("out");
  TVxZip u;
  SetUpUnzip(u, archive, target, "");
  u.PreservePaths = false;
  TEvents events;
  events.Attach(u);
  EXPECT_EQ(u.Unzip(), vx::kZipSkipped);
  EXPECT_TRUE(events.OnlyFolderSkips());
  EXPECT_EQ(vxtest::ReadFile(target + "run.sh"), "#!/bin/sh\necho ok\n");
  EXPECT_FALSE(vxtest::Exists(target + "Server"));
}

// Only events are checked here; the return values are ignored. Test runs before Unzip on the same
// target. Sorted order with no equal neighbours means the percentages strictly increase.
TEST(Zip, ProgressGrowsToOneHundredInEveryRun) {
  std::string tree;
  std::string archive = ZipSample(kPassword, &tree);
  std::string target = vxtest::MakeTempDir("out");
  for (const char* run : {"zip", "test", "unzip"}) {
    SCOPED_TRACE(run);
    TVxZip z;
    TEvents events;
    events.Attach(z);
    std::string name(run);
    if (name == "zip") {
      SetUpZip(z, vxtest::MakeTempDir("arc") + "p.zip", tree, kPassword);
      z.Zip();
    } else {
      SetUpUnzip(z, archive, target, kPassword);
      name == "test" ? z.Test() : z.Unzip();
    }
    ASSERT_GE(events.percents.size(), 3u);
    EXPECT_EQ(events.percents.front(), 0);
    EXPECT_EQ(events.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(events.percents.begin(), events.percents.end()));
    EXPECT_EQ(std::adjacent_find(events.percents.begin(), events.percents.end()),
              events.percents.end());  // each percentage once
    EXPECT_EQ(events.completed, 1);
  }
}

// Eight files of 2 MiB: an abort at the first progress past 10 % stops within one chunk.
class ZipAbort : public ::testing::Test {
 protected:
  // Eight files of 2 MiB make 16 MiB in all, enough chunks for the abort to land mid-run.
  void SetUp() override {
    source = vxtest::MakeTempDir("big");
    for (int i = 0; i < 8; ++i)
      vxtest::WriteFile(source + "f" + std::to_string(i) + ".bin", Bytes(2 << 20, 10 + i));
    archive = vxtest::MakeTempDir("arc") + "big.zip";
    TVxZip z;
    SetUpZip(z, archive, source, kPassword);
    ASSERT_EQ(z.Zip(), vx::kZipOk);
  }
  // The lambda holds z and seen by reference, so both must outlive the run; the component must
  // read Abort between chunks.
  static void AbortAfterTenPercent(TVxZip& z, std::vector<int>& seen) {
    z.OnGlobalStatus = [&z, &seen](int p) {
      seen.push_back(p);
      if (p >= 10) z.Abort = true;
    };
  }
  std::string source, archive;
};

TEST_F(ZipAbort, ExtractionStopsWith518AndKeepsNoPartialFile) {
  for (bool testOnly : {true, false}) {
    std::string target = vxtest::MakeTempDir("out");
    TVxZip u;
    SetUpUnzip(u, archive, target, kPassword);
    std::vector<int> seen;
    AbortAfterTenPercent(u, seen);
    EXPECT_EQ(testOnly ? u.Test() : u.Unzip(), vx::kZipAborted);
    ASSERT_FALSE(seen.empty());
    EXPECT_LE(seen.back(), 20);  // 1 MiB chunks of 16 MiB: at most one chunk past 10 %
    // f7.bin is the last file, so the abort comes before it is reached.
    EXPECT_FALSE(vxtest::Exists(target + "f7.bin"));
    EXPECT_FALSE(AnyPartFileUnder(target));
  }
}

TEST_F(ZipAbort, ZippingStopsWith518AndLeavesTheArchiveAsItWas) {
  // Adding new.bin forces the existing archive to be rewritten, and the abort must leave its old
  // bytes untouched.
  std::string before = vxtest::ReadFile(archive);
  vxtest::WriteFile(source + "new.bin", Bytes(1 << 20, 99));
  TVxZip z;
  SetUpZip(z, archive, source, kPassword);
  std::vector<int> seen;
  AbortAfterTenPercent(z, seen);
  EXPECT_EQ(z.Zip(), vx::kZipAborted);
  EXPECT_LE(seen.back(), 20);
  EXPECT_EQ(vxtest::ReadFile(archive), before);
  // Only big.zip remains in its folder, so any temporary archive made during the run has been
  // removed.
  EXPECT_EQ(Listing(archive.substr(0, archive.rfind('/'))).size(), 1u);  // no temp left
}

// The throw waits for a percentage above 0, so it happens mid-run. The component catches it,
// returns kZipInternalError and keeps what() as its error text. The same std::function, copied to
// a Zip run, gives the same number.
TEST(Zip, AnExceptionInsideACallbackGives999) {
  std::string archive = ZipSample("");
  std::string target = vxtest::MakeTempDir("out");
  TVxZip u;
  SetUpUnzip(u, archive, target, "");
  u.OnGlobalStatus = [](int p) {
    if (p > 0) throw std::runtime_error("ZIPGlobalStatus: fallo");
  };
  EXPECT_EQ(u.Unzip(), vx::kZipInternalError);
  EXPECT_EQ(u.LastErrorText(), "ZIPGlobalStatus: fallo");
  EXPECT_FALSE(AnyPartFileUnder(target));

  TVxZip z;
  SetUpZip(z, vxtest::MakeTempDir("arc") + "e.zip", SampleTree(), "");
  z.OnGlobalStatus = u.OnGlobalStatus;
  EXPECT_EQ(z.Zip(), vx::kZipInternalError);
}

}  // namespace
