// The in-memory undo journal: entries read back exactly as added, in order,
// across the blocks it keeps them in (an entry larger than a block, empty
// parameters), withdrawn last first, and cleared. The text of the entries:
// every name reads back exactly as written, and an entry goes back through the
// script's line reader to the command that undoes it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/uVxMemoryJournal.h"
#include "engine/uVxScript.h"

namespace vx {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries ReadBack(const TVxUndoScript& journal) {
  Entries read;
  for (int i = 0; i < journal.Count(); ++i)
    read.emplace_back(journal.GetCommand(i), journal.GetParams(i));
  return read;
}

std::string Path(int i) {
  return "\"/srv/nominas/client/datos/d" + std::to_string(i / 100) + "/f" + std::to_string(i) +
         ".dat\"";
}

TEST(UndoJournal, EntriesReadBackAcrossBlocksAndAreWithdrawnLastFirst) {
  TVxUndoScript journal;
  Entries model;
  auto add = [&](const std::string& command, const std::string& params) {
    journal.Add(command, params);
    model.emplace_back(command, params);
  };
  // Enough entries to fill several blocks, an entry larger than any block,
  // empty parameters and a parameter text with blanks and quotes.
  for (int i = 0; i < 3000; ++i)
    add(i % 3 ? "DELETE" : "COPY", i % 3 ? Path(i) : Path(i) + " " + Path(i + 1));
  add("EXECUTEUNDO", std::string(200 * 1024, 'x'));
  add("MODVER", "");
  add("COPY", "\"/a b/c\" \"/d e/f\"");
  ASSERT_EQ(ReadBack(journal), model);

  // Withdrawing reaches back past the large entry and into full blocks.
  for (int i = 0; i < 40; ++i) {
    journal.DeleteLast();
    model.pop_back();
  }
  ASSERT_EQ(ReadBack(journal), model);
  add("DELETE", Path(9999));
  add("EXECUTEUNDO", std::string(100 * 1024, 'y'));
  journal.DeleteLast();
  model.pop_back();
  add("COPY", Path(1) + " " + Path(2));
  ASSERT_EQ(ReadBack(journal), model);

  EXPECT_EQ(journal.GetCommand(-1), "");
  EXPECT_EQ(journal.GetParams(journal.Count()), "");
  journal.Clear();
  EXPECT_EQ(journal.Count(), 0);
  journal.DeleteLast();  // nothing to withdraw
  journal.Add("DELETE", Path(5));
  EXPECT_EQ(ReadBack(journal), (Entries{{"DELETE", Path(5)}}));
}

// Names an installation may hold on Linux that mean something in a script line.
const char* const kAwkwardNames[] = {
    "/srv/nominas/plain.dat",
    "/srv/con blancos/y  dos.dat",
    "/srv/comilla\"dentro.dat",
    "/srv/comillas\" \"en medio.dat",
    "\"/srv/entre comillas\"",
    "/srv/barra\\inversa.dat",
    "C:/srv/unidad.dat",
    "/srv/<RECURSIVE>opcion.dat",
    "/srv/<dir>variable.dat",
    "/srv/igual=.dat",
    "  blancos alrededor  ",
    "",
};

TEST(UndoJournalText, EveryNameReadsBackExactly) {
  for (const char* a : kAwkwardNames) {
    for (const char* b : kAwkwardNames) {
      const std::optional<TJournalCopy> copy = ReadJournalCopy(JournalCopyParams(a, b));
      ASSERT_TRUE(copy) << JournalCopyParams(a, b);
      EXPECT_EQ(copy->backup, a);
      EXPECT_EQ(copy->target, b);
      const std::optional<TJournalModVer> modver =
          ReadJournalModVer(JournalModVerParams(a, b, "/srv/p.ver"));
      ASSERT_TRUE(modver) << JournalModVerParams(a, b, "/srv/p.ver");
      EXPECT_EQ(modver->line1, a);
      EXPECT_EQ(modver->line2, b);
      EXPECT_EQ(modver->file, "/srv/p.ver");
    }
    EXPECT_EQ(ReadJournalDelete(JournalDeleteParams(a)), std::optional<std::string>(a));
  }
}

TEST(UndoJournalText, PlainPathsKeepTheScriptForm) {
  EXPECT_EQ(JournalCopyParams("/u/f.txt", "/a b/f.txt"), "\"/u/f.txt\" \"/a b/f.txt\"");
  EXPECT_EQ(JournalDeleteParams("/a/n.txt"), "\"/a/n.txt\"");
  EXPECT_EQ(JournalModVerParams("05.10", "", "/a/p.ver"), " \"05.10\" \"\" \"/a/p.ver\"");
}

// What the replay hands each command: "COMMAND = params", read by the line
// reader, whose argument text the command reads back.
TEST(UndoJournalText, EntriesReachTheirCommandThroughTheLineReader) {
  for (const char* name : kAwkwardNames) {
    if (!*name) continue;
    const std::string copyLine = std::string(kJournalCopy) + " = " + JournalCopyParams(name, name);
    const ParsedLine copy = ParseScriptLine(copyLine, false);
    EXPECT_EQ(copy.code, scCopy) << copyLine;
    ASSERT_TRUE(ReadJournalCopy(copy.args)) << copyLine;
    EXPECT_EQ(ReadJournalCopy(copy.args)->target, name);

    const std::string deleteLine = std::string(kJournalDelete) + " = " + JournalDeleteParams(name);
    const ParsedLine del = ParseScriptLine(deleteLine, false);
    EXPECT_EQ(del.code, scDelete) << deleteLine;
    EXPECT_EQ(ReadJournalDelete(del.args), std::optional<std::string>(name)) << deleteLine;

    const std::string modverLine =
        std::string(kJournalModVer) + " = " + JournalModVerParams(name, "", name);
    const ParsedLine modver = ParseScriptLine(modverLine, false);
    EXPECT_EQ(modver.code, scModVer) << modverLine;
    ASSERT_TRUE(ReadJournalModVer(modver.args)) << modverLine;
    EXPECT_EQ(ReadJournalModVer(modver.args)->file, name);
  }
  EXPECT_EQ(ParseScriptLine(std::string(kJournalExecuteUndo) + " = x", false).code, scExecuteUndo);
}

TEST(UndoJournalText, OtherTextIsRefused) {
  for (const char* params : {"", "a b", "\"a\" b", "a \"\"", "\"only-one\"", "\"a\" \"b",
                             "\"a\"  \"b\"", "\"a\"\"b\"\"", "\"a\" \"b\" \"c\""})
    EXPECT_FALSE(ReadJournalCopy(params)) << params;
  EXPECT_FALSE(ReadJournalDelete("\"a\" \"b\""));
  EXPECT_FALSE(ReadJournalDelete("a"));
  EXPECT_FALSE(ReadJournalModVer("\"05.10\" \"/a/p.ver\""));
}

}  // namespace
}  // namespace vx
