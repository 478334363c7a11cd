/*
 * Reads undo journals for tests: their entries as lines, the quoted paths in an entry, and a
 * replay by hand against the file system.
 */
#include "support/VxJournal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/VxSandbox.h"

namespace vxtest {

std::vector<std::string> QuotedPaths(const std::string& params) {
  std::vector<std::string> paths;
  // Each pair of quotes yields one path and text between pairs is skipped, e.g. "\"/a\" \"/b\""
  // gives /a and /b.
  for (size_t open = params.find('"'); open != std::string::npos;) {
    const size_t close = params.find('"', open + 1);
    paths.push_back(params.substr(open + 1, close - open - 1));
    open = params.find('"', close + 1);
  }
  return paths;
}

void ReplayJournal(const vx::IVxUndoJournal& journal) {
  namespace fs = std::filesystem;
  // Newest entry first, so a file backed up twice ends with its oldest backup.
  for (int i = journal.Count() - 1; i >= 0; --i) {
    const std::vector<std::string> paths = QuotedPaths(journal.GetParams(i));
    if (journal.GetCommand(i) == "COPY") {
      ASSERT_EQ(paths.size(), 2u);
      // copy_file fails when the target exists, so it is removed first; its folder may be gone, so
      // that is recreated.
      fs::remove(paths[1]);
      fs::create_directories(fs::path(paths[1]).parent_path());
      fs::copy_file(paths[0], paths[1]);
      ::chmod(paths[1].c_str(), ModeOf(paths[0]));
    } else if (journal.GetCommand(i) == "DELETE") {
      ASSERT_EQ(paths.size(), 1u);
      fs::remove(paths[0]);
    } else {
      FAIL() << "unexpected journal entry " << journal.GetCommand(i);
    }
  }
}

std::vector<std::string> JournalLines(const vx::IVxUndoJournal& journal) {
  std::vector<std::string> lines;
  for (int i = 0; i < journal.Count(); ++i)
    lines.push_back(journal.GetCommand(i) + " " + journal.GetParams(i));
  return lines;
}

}  // namespace vxtest
