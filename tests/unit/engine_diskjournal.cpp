// The undo journal kept in a file: what one run writes, the next one reads
// back exactly (awkward names, withdrawn entries, created folders, undone
// marks, the commit); a record that a crash cut short or spoilt is dropped
// with everything after it and cut off, and what is written after that reads
// back; a file that is no journal of ours is neither read nor touched; a
// journal that cannot be written or read says so instead of losing records.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/VxChecksum.h"
#include "core/uVxUndoJournal.h"
#include "engine/uVxDiskJournal.h"
#include "platform/VxFaultPlatform.h"
#include "support/VxChecks.h"
#include "support/VxSandbox.h"

using namespace vx;
using namespace vxtest;

namespace {

// Names an installation may hold that the journal's text must carry exactly.
const std::vector<std::string> kNames = {
    "/srv/nominas/plain.dat",        "/srv/con blancos/y  dos.dat",
    "/srv/comilla\"dentro\"\".dat",  "/srv/salto\nde línea\n\n.dat",
    "/srv/retorno\r\n.dat",
    "/srv/barra\\inversa\\n\\r.dat",  // a backslash and an "n": no line feed
    "/srv/año/ñandú €/数据.dat",     "\\",
    "/srv/acaba en barra\\",
};

// Everything a journal holds, as text to compare: its description, whether it
// is committed, its entries (first to last, undone ones marked) and which of
// kNames are folders that the pack created.
std::string Contents(const TVxDiskJournal& j) {
  std::string text =
      "description: " + j.Description() + (j.Committed() ? "\ncommitted" : "") + "\n";
  for (int i = 0; i < j.Count(); ++i)
    text += (j.IsUndone(i) ? "undone " : "") + j.GetCommand(i) + " " + j.GetParams(i) + "\n";
  for (const std::string& folder : kNames)
    if (j.IsCreatedFolder(folder)) text += "folder " + folder + "\n";
  return text;
}

std::string JournalPath() { return MakeTempDir("diario") + TVxDiskJournal::kFileName; }

// A record line whose checksum matches text as it stands (no escaping done).
std::string RawRecordLine(const std::string& text) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(text));
  return std::string(crc) + " " + text + "\n";
}

// A record line of a DELETE entry numbered 5 whose name starts with name, with
// the letters of its checksum in capitals.
std::string UpperCaseChecksum(const std::string& name) {
  for (int i = 0;; ++i) {
    const std::string line = TVxDiskJournal::RecordLine(name + std::to_string(i) + "\"");
    std::string upper = line;
    for (size_t at = 0; at < 8; ++at) upper[at] = static_cast<char>(std::toupper(upper[at]));
    if (upper != line) return upper;
  }
}

TEST(DiskJournal, WhatOneRunWritesTheNextReadsBackExactly) {
  const std::string path = JournalPath();
  const std::string description = "NM 05.11 \"año\" a\\b\r\nservidor";
  TVxDiskJournal w(path);
  w.Begin(description);
  std::vector<std::string> entries, folders;
  for (size_t i = 0; i < kNames.size(); ++i) {
    const std::string backup = "/srv/UpdateUndo/" + std::to_string(i) + kNames[i];
    w.Add(kJournalCopy, JournalCopyParams(backup, kNames[i]));
    entries.push_back("COPY " + JournalCopyParams(backup, kNames[i]));
    w.Add(kJournalDelete, JournalDeleteParams(kNames[i]));
    entries.push_back("DELETE " + JournalDeleteParams(kNames[i]));
    if (i % 2) w.AddCreatedFolder(kNames[i]);
  }
  w.Add(kJournalModVer, JournalModVerParams("05.10", "línea \"dos\"\r\n", kNames[5]));
  entries.push_back("MODVER " + JournalModVerParams("05.10", "línea \"dos\"\r\n", kNames[5]));
  const std::string program = "\"/opt/des hacer\" --ruta=\"C:\\a b\\\" \\n\r\n<NOWAIT>";
  w.Add(kJournalExecuteUndo, program);
  entries.push_back("EXECUTEUNDO " + program);
  // Withdrawn entries are gone, also when one is withdrawn after another.
  w.Add(kJournalDelete, JournalDeleteParams("/srv/retirado"));
  w.Add(kJournalCopy, JournalCopyParams("/u/x", "/srv/retirado 2"));
  w.DeleteLast();
  w.DeleteLast();
  w.Add(kJournalExecuteUndo, "");
  entries.push_back("EXECUTEUNDO ");
  // Undone marks, one of them given twice.
  const std::vector<int> undone = {int(entries.size()) - 1, 0, 3, 0};
  for (int index : undone) w.MarkUndone(index);
  ASSERT_TRUE(w.Sync());

  std::string body;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool isUndone = i == 0 || i == 3 || i == entries.size() - 1;
    body += (isUndone ? "undone " : "") + entries[i] + "\n";
  }
  for (size_t i = 1; i < kNames.size(); i += 2) body += "folder " + kNames[i] + "\n";
  const std::string expected = "description: " + description + "\n" + body;
  EXPECT_EQ(Contents(w), expected);

  TVxDiskJournal r(path);
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(Contents(r), expected);
  EXPECT_EQ(r.TornBytes(), 0);
  EXPECT_EQ(r.Path(), path);
  EXPECT_TRUE(r.Exists());

  // One record a line, each of them readable on its own; a line feed or a
  // carriage return of a name never starts a line of its own.
  const std::string file = ReadFile(path);
  EXPECT_EQ(file.find('\r'), std::string::npos);
  size_t records = 0;
  for (size_t at = 0, end; (end = file.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string text;
    EXPECT_TRUE(TVxDiskJournal::ReadRecordLine(file.substr(at, end - at), text))
        << file.substr(at, end - at);
    ++records;
  }
  // The header, the entries, two withdrawn ones, their withdrawals, the
  // folders and three undone marks.
  EXPECT_EQ(records, 1 + entries.size() + 4 + kNames.size() / 2 + 3);
  EXPECT_EQ(file.back(), '\n');

  // The commit reads back too.
  ASSERT_TRUE(w.Commit());
  TVxDiskJournal c(path);
  ASSERT_TRUE(c.Load());
  EXPECT_TRUE(c.Committed());
  EXPECT_EQ(Contents(c), "description: " + description + "\ncommitted\n" + body);
}

// The last record written before a crash, which the crash may cut short or spoil.
struct LastRecord {
  const char* name;
  std::function<void(TVxDiskJournal&)> write;
};

const std::vector<LastRecord> kLastRecords = {
    {"an entry with an awkward name",
     [](TVxDiskJournal& j) {
       j.Add(kJournalCopy, JournalCopyParams("/srv/UpdateUndo/b\"1", kNames[3] + kNames[5]));
     }},
    {"a created folder", [](TVxDiskJournal& j) { j.AddCreatedFolder(kNames[6]); }},
    {"the withdrawal of the last entry", [](TVxDiskJournal& j) { j.DeleteLast(); }},
    {"an undone mark", [](TVxDiskJournal& j) { j.MarkUndone(0); }},
    {"the commit", [](TVxDiskJournal& j) { ASSERT_TRUE(j.Commit()); }},
};

// The journal file holds content: the records before the last good one stay
// as before says, the rest is cut off, and a record written after that reads
// back with them.
void ExpectReadUpTo(const std::string& path, const std::string& content, size_t good,
                    const std::string& before) {
  WriteFile(path, content);
  TVxDiskJournal j(path);
  ASSERT_TRUE(j.Load());
  EXPECT_EQ(Contents(j), before);
  EXPECT_EQ(j.TornBytes(), static_cast<int64_t>(content.size() - good));
  EXPECT_EQ(ReadFile(path), content.substr(0, good));
  j.Add(kJournalDelete, JournalDeleteParams("/srv/tras el corte"));
  ASSERT_TRUE(j.Sync());
  TVxDiskJournal again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.TornBytes(), 0);
  EXPECT_EQ(Contents(again), Contents(j));
  ASSERT_GT(again.Count(), 0);
  EXPECT_EQ(again.GetParams(again.Count() - 1), JournalDeleteParams("/srv/tras el corte"));
}

TEST(DiskJournal, ALastRecordCutShortOrSpoiltIsDroppedAndWhatFollowsReadsBack) {
  for (const LastRecord& last : kLastRecords) {
    SCOPED_TRACE(last.name);
    const std::string path = JournalPath();
    TVxDiskJournal w(path);
    w.Begin("NM 05.11 puesto");
    w.Add(kJournalCopy, JournalCopyParams("/srv/UpdateUndo/a", kNames[1]));
    w.AddCreatedFolder(kNames[2]);
    w.Add(kJournalDelete, JournalDeleteParams(kNames[4]));
    w.MarkUndone(1);
    w.Add(kJournalModVer, JournalModVerParams("05.10", "", "/srv/version.txt"));
    ASSERT_TRUE(w.Sync());
    const std::string before = Contents(w);
    const size_t good = ReadFile(path).size();
    last.write(w);
    ASSERT_NE(Contents(w), before);
    const std::string whole = ReadFile(path);
    const std::string line = whole.substr(good);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << line;

    // Cut after every byte of the line, up to just before its line feed.
    for (size_t length = 0; length < line.size(); ++length) {
      SCOPED_TRACE("cut after " + std::to_string(length) + " bytes of " + line);
      ExpectReadUpTo(path, whole.substr(0, good + length), good, before);
      if (HasFailure()) return;
    }
    // One byte spoilt, wherever it lies in the line (its line feed included).
    for (size_t at = 0; at < line.size(); ++at) {
      SCOPED_TRACE("byte " + std::to_string(at) + " spoilt in " + line);
      std::string spoilt = whole;
      spoilt[good + at] = static_cast<char>(spoilt[good + at] ^ 0x20);
      ExpectReadUpTo(path, spoilt, good, before);
      if (HasFailure()) return;
    }
    // Whole, it reads back as written.
    WriteFile(path, whole);
    TVxDiskJournal r(path);
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(Contents(r), Contents(w));
    EXPECT_EQ(r.TornBytes(), 0);
  }
}

TEST(DiskJournal, ARecordThatDoesNotFitTheJournalIsDamageAndEndsIt) {
  const std::string header = TVxDiskJournal::RecordLine("JOURNAL 1 NM 05.11 puesto");
  const std::string good = TVxDiskJournal::RecordLine("1 COPY \"/u/a\" \"/srv/a\"") +
                           TVxDiskJournal::RecordLine("2 FOLDER \"" + kNames[0] + "\"") +
                           TVxDiskJournal::RecordLine("3 DELETE \"/srv/b\"") +
                           TVxDiskJournal::RecordLine("4 UNDONE 3");
  const std::string before =
      "description: NM 05.11 puesto\nCOPY \"/u/a\" \"/srv/a\"\nundone DELETE \"/srv/b\"\n"
      "folder " +
      kNames[0] + "\n";
  struct Case {
    const char* name;
    std::string record;  // the line that follows the good ones
  };
  const auto line = [](const std::string& text) { return TVxDiskJournal::RecordLine(text); };
  const std::vector<Case> cases = {
      {"a number skipped", line("6 DELETE \"/srv/c\"")},
      {"a number repeated", line("4 DELETE \"/srv/c\"")},
      {"a number gone back", line("1 DELETE \"/srv/c\"")},
      {"no number", line("DELETE \"/srv/c\"")},
      {"a number with a sign", line("+5 DELETE \"/srv/c\"")},
      {"the withdrawal of an entry that is not the last", line("5 DROP 1")},
      {"the withdrawal of a folder record", line("5 DROP 2")},
      {"the withdrawal of an unknown entry", line("5 DROP 9")},
      {"a withdrawal without a number", line("5 DROP")},
      {"an undone mark of an unknown entry", line("5 UNDONE 9")},
      {"an undone mark of the header", line("5 UNDONE 0")},
      {"an undone mark of a folder record", line("5 UNDONE 2")},
      {"an undone mark of an undone mark", line("5 UNDONE 4")},
      {"an undone mark with more than a number", line("5 UNDONE 3 1")},
      {"an unknown word", line("5 RENAME \"/srv/a\" \"/srv/c\"")},
      {"a word in lower case", line("5 delete \"/srv/c\"")},
      {"a second header", line("5 JOURNAL 1 NM 05.12 puesto")},
      {"a folder without its quotes", line("5 FOLDER /srv/c")},
      {"a folder with two names", line("5 FOLDER \"/srv/c\" \"/srv/d\"")},
      {"an escape that means nothing", RawRecordLine("5 DELETE \"/srv/\\q\"")},
      {"a backslash at the end", RawRecordLine("5 DELETE \"/srv/c\" \\")},
      {"a checksum in capitals", UpperCaseChecksum("5 DELETE \"/srv/c")},
      {"a checksum without its blank",
       [] {
         std::string text = TVxDiskJournal::RecordLine("5 DELETE \"/srv/c\"");
         return text.erase(8, 1);
       }()},
      {"an empty line", "\n"},
  };
  const std::string path = JournalPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good record after the damage is not read either.
    const std::string after = TVxDiskJournal::RecordLine("5 DELETE \"/srv/d\"") +
                              TVxDiskJournal::RecordLine("6 DELETE \"/srv/e\"");
    ExpectReadUpTo(path, header + good + c.record + after, header.size() + good.size(), before);
  }
  // The same good records with the right next one read on.
  WriteFile(path, header + good + TVxDiskJournal::RecordLine("5 DROP 3"));
  TVxDiskJournal j(path);
  ASSERT_TRUE(j.Load());
  EXPECT_EQ(Contents(j),
            "description: NM 05.11 puesto\nCOPY \"/u/a\" \"/srv/a\"\nfolder " + kNames[0] + "\n");
}

TEST(DiskJournal, AFileThatIsNoJournalOfOursIsNeitherReadNorTouched) {
  const std::string header = TVxDiskJournal::RecordLine("JOURNAL 1 NM 05.11 puesto");
  const std::string record = TVxDiskJournal::RecordLine("1 DELETE \"/srv/a\"");
  std::string spoiltHeader = header;
  spoiltHeader[12] = static_cast<char>(spoiltHeader[12] ^ 0x20);
  struct Case {
    const char* name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"an empty file", ""},
      {"a text file", "JOURNAL 1 NM 05.11 puesto\n1 DELETE \"/srv/a\"\n"},
      {"another kind of record", TVxDiskJournal::RecordLine("DIARIO 1 NM 05.11") + record},
      {"the format of version 2", TVxDiskJournal::RecordLine("JOURNAL 2 NM 05.11") + record},
      {"a version that is no number", TVxDiskJournal::RecordLine("JOURNAL uno NM") + record},
      {"a header without a version", TVxDiskJournal::RecordLine("JOURNAL")},
      {"a spoilt header", spoiltHeader + record},
      {"a header cut short", header.substr(0, header.size() - 1)},
      {"a header in lower case", TVxDiskJournal::RecordLine("journal 1 NM 05.11") + record},
      {"records without their header", record + record},
      {"binary data", std::string("\0\0\0\0\xff\xfe\n\n", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = JournalPath();
    WriteFile(path, c.content);
    TVxDiskJournal j(path);
    EXPECT_FALSE(j.Load());
    EXPECT_EQ(j.Count(), 0);
    EXPECT_FALSE(j.Committed());
    EXPECT_TRUE(ReadFile(path) == c.content) << "the file was changed";
  }
  const std::string missing = MakeTempDir("diario") + TVxDiskJournal::kFileName;
  TVxDiskJournal none(missing);
  EXPECT_FALSE(none.Exists());
  EXPECT_FALSE(none.Load());
  EXPECT_FALSE(Exists(missing));
}

TEST(DiskJournal, BeginReplacesAnOldJournalAndClearDeletesIt) {
  const std::string path = JournalPath();
  {
    TVxDiskJournal old(path);
    old.Begin("NM 05.11 servidor");
    old.Add(kJournalDelete, JournalDeleteParams("/srv/a"));
    old.AddCreatedFolder(kNames[0]);
    ASSERT_TRUE(old.Commit());
  }
  TVxDiskJournal j(path);
  j.Begin("NM 05.12 puesto");
  EXPECT_EQ(Contents(j), "description: NM 05.12 puesto\n");
  {
    TVxDiskJournal r(path);
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(Contents(r), "description: NM 05.12 puesto\n");
  }
  // A Begin on a journal that was loaded starts it afresh too.
  j.Add(kJournalDelete, JournalDeleteParams("/srv/b"));
  TVxDiskJournal loaded(path);
  ASSERT_TRUE(loaded.Load());
  ASSERT_EQ(loaded.Count(), 1);
  loaded.Begin("NM 05.13 puesto");
  loaded.Add(kJournalDelete, JournalDeleteParams("/srv/c"));
  {
    TVxDiskJournal r(path);
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(Contents(r), "description: NM 05.13 puesto\nDELETE \"/srv/c\"\n");
  }

  // Clear deletes the file, whoever wrote it; nothing can be added afterwards
  // (the change it would be for must not happen).
  TVxDiskJournal r(path);
  ASSERT_TRUE(r.Load());
  r.Clear();
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(r.Exists());
  EXPECT_EQ(Contents(r), "description: \n");
  EXPECT_EQ(ErrorOf([&] { r.Add(kJournalDelete, JournalDeleteParams("/srv/d")); }),
            "No se puede escribir el diario de la actualización \"" + path + "\".");
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(TVxDiskJournal(path).Load());
  r.Clear();  // nothing left to delete
  EXPECT_FALSE(Exists(path));
}

TEST(DiskJournal, AJournalThatCannotBeWrittenSaysSoAndKeepsWhatItHad) {
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);

  // Its folder is missing.
  const std::string nowhere = MakeTempDir("diario") + "no-existe/" + TVxDiskJournal::kFileName;
  TVxDiskJournal lost(nowhere);
  EXPECT_EQ(ErrorOf([&] { lost.Begin("NM 05.11 puesto"); }),
            "No se puede escribir el diario de la actualización \"" + nowhere + "\".");

  // The disk fills while a record is written: the record and every later one
  // fail, and the records before it are still read back.
  const std::string path = JournalPath();
  TVxDiskJournal j(path);
  j.Begin("NM 05.11 puesto");
  j.Add(kJournalDelete, JournalDeleteParams("/srv/a"));
  ASSERT_TRUE(j.Sync());
  const std::string before = Contents(j);
  fault.DiskFullAt(1);
  EXPECT_NE(ErrorOf([&] { j.Add(kJournalDelete, JournalDeleteParams("/srv/b")); }), "");
  EXPECT_EQ(Contents(j), before);
  fault.Reset();
  EXPECT_NE(ErrorOf([&] { j.AddCreatedFolder(kNames[0]); }), "");
  EXPECT_NE(ErrorOf([&] { j.MarkUndone(0); }), "");
  EXPECT_FALSE(j.Commit());
  EXPECT_FALSE(j.Committed());
  TVxDiskJournal r(path);
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(Contents(r), before);
  EXPECT_GT(r.TornBytes(), 0);

  // The records cannot be pushed to the disk: Sync and Commit say so.
  TVxDiskJournal s(JournalPath());
  s.Begin("NM 05.11 puesto");
  s.Add(kJournalDelete, JournalDeleteParams("/srv/a"));
  fault.FailAt(1, vx::fkSync);
  EXPECT_FALSE(s.Sync());
  fault.FailAt(1, vx::fkSync);
  EXPECT_FALSE(s.Commit());
  EXPECT_FALSE(s.Committed());
}

TEST(DiskJournal, AJournalThatCannotBeReadIsNeitherCutShortNorTakenForNone) {
  // Large enough to be read in several parts; the second part fails.
  const std::string path = JournalPath();
  TVxDiskJournal w(path);
  w.Begin("NM 05.11 puesto");
  for (int i = 0; i < 2000; ++i)
    w.Add(kJournalCopy, JournalCopyParams("/srv/UpdateUndo/f" + std::to_string(i),
                                          "/srv/nominas/datos/f" + std::to_string(i) + ".dat"));
  ASSERT_TRUE(w.Sync());
  const std::string whole = ReadFile(path);
  ASSERT_GT(whole.size(), 2u * 65536u);
  vx::TVxFaultPlatform fault;
  vx::TVxPlatformScope scope(&fault);
  fault.FailAt(2, vx::fkRead);
  TVxDiskJournal r(path);
  EXPECT_EQ(ErrorOf([&] { r.Load(); }),
            "No se puede leer el diario de la actualización \"" + path + "\".");
  EXPECT_TRUE(ReadFile(path) == whole) << "records were cut off";
  // Nor is a journal that cannot be opened taken for none.
  fault.FailAt(1, vx::fkOpenRead);
  EXPECT_EQ(ErrorOf([&] { r.Load(); }),
            "No se puede leer el diario de la actualización \"" + path + "\".");
  EXPECT_TRUE(ReadFile(path) == whole) << "the journal was changed";
  fault.Reset();
  TVxDiskJournal again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Count(), w.Count());
  EXPECT_TRUE(Contents(again) == Contents(w));
}

}  // namespace
