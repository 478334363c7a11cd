// Path rules shared by both programs: folder endings, file and folder parts,
// and quoting. Pure text work: nothing here looks at the disk. Both "/" and
// "\" count as separators, so paths written on Windows split the same way.
#pragma once
#include <string>

namespace vx {

// PonerBarra: trims and adds the trailing "/" a folder path carries ("" stays "").
std::string PonerBarra(const std::string& path);

// QuitarBarra: trims and removes one trailing separator.
std::string QuitarBarra(const std::string& path);

// Folder part with its separator ("/a/b/c.txt" -> "/a/b/"), "" without one.
std::string ExtractFilePath(const std::string& path);

// File name part ("/a/b/c.txt" -> "c.txt"); the whole text without a separator.
std::string ExtractFileName(const std::string& path);

// A path with blanks gets double quotes (unless it has a quote at either end);
// with unquote, or when it has no blank, surrounding quotes are removed.
std::string QuotePath(const std::string& path, bool unquote);

}  // namespace vx
