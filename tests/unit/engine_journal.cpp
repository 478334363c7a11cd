// The in-memory undo journal: entries read back exactly as added, in order,
// across the blocks it keeps them in (an entry larger than a block, empty
// parameters), withdrawn last first, and cleared.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/uVxUndoScript.h"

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

}  // namespace
}  // namespace vx
