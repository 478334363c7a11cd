// Path rules: folder endings, file and folder parts, quoting.
#include <gtest/gtest.h>

#include "common/VxPaths.h"

namespace vx {
namespace {

// PonerBarra trims blanks and tabs and then appends "/" unless a separator already ends the path.
// A backslash counts as a separator, and a blank path stays empty instead of becoming "/".
TEST(CommonPaths, FolderEndingsAndParts) {
  const std::vector<std::pair<std::string, std::string>> poner = {
      {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {" /a/b ", "/a/b/"}, {"/a/b \t", "/a/b/"},
      {"", ""},          {"   ", ""},        {"a\\", "a\\"},      {"/", "/"},
  };
  for (const auto& [in, out] : poner) EXPECT_EQ(PonerBarra(in), out) << in;

  // QuitarBarra trims and removes only one trailing separator, so "/a//" keeps one slash.
  const std::vector<std::pair<std::string, std::string>> quitar = {
      {"/a/b/", "/a/b"}, {"/a/b", "/a/b"}, {" /a/ ", "/a"}, {"", ""}, {"/a//", "/a/"}, {"a\\", "a"},
  };
  for (const auto& [in, out] : quitar) EXPECT_EQ(QuitarBarra(in), out) << in;

  struct Split {
    std::string path, folder, name;
  };
  // The folder part keeps its trailing separator, and either slash kind splits, so "a\\b.txt"
  // gives "a\\".
  const std::vector<Split> parts = {
      {"/a/b/c.txt", "/a/b/", "c.txt"}, {"c.txt", "", "c.txt"},
      {"/a/b/", "/a/b/", ""},           {"/c", "/", "c"},
      {"a\\b.txt", "a\\", "b.txt"},
  };
  for (const auto& p : parts) {
    EXPECT_EQ(ExtractFilePath(p.path), p.folder) << p.path;
    EXPECT_EQ(ExtractFileName(p.path), p.name) << p.path;
  }
}

TEST(CommonPaths, QuotePath) {
  struct Case {
    std::string path;
    bool unquote;
    std::string result;
  };
  // Quotes are added only when the trimmed path has a blank. An already quoted path without a
  // blank loses its quotes even when unquote is false. An unbalanced or lone quote is left
  // untouched.
  const std::vector<Case> cases = {
      {"/a b/c", false, "\"/a b/c\""},
      {" /a b/c ", false, "\"/a b/c\""},
      {"\"/a b/c\"", false, "\"/a b/c\""},
      {"\"/a b/c\"", true, "/a b/c"},
      {"/a b/c", true, "/a b/c"},
      {"\"/a/c\"", false, "/a/c"},  // no blank: unquoted
      {"/a/c", false, "/a/c"},
      {"\"/a b", false, "\"/a b"},
      {"", false, ""},
      {"\"", true, "\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotePath(c.path, c.unquote), c.result) << c.path;
}

}  // namespace
}  // namespace vx
