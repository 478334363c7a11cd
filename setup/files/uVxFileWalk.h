// Small helpers for walking folders: file masks and entries that are symbolic
// links to folders (removed themselves, never walked through).
#pragma once
#include <string>
#include <vector>

namespace vx {

// Case-insensitive match of a file name against a mask with '*' and '?'
// (MatchesWildcard of the zip component: the same rules for packs and folders).
bool MatchesMask(const std::string& name, const std::string& mask);

// Splits "folder/mask" into the folder (ending with "/") and the mask ("*" when empty).
void SplitPathMask(const std::string& pathWithMask, std::string& folder, std::string& mask);

struct TVxFolderEntry {
  std::string name;
  bool isFolder = false;      // a real folder, walked by recursive operations
  bool isFolderLink = false;  // a symbolic link to a folder: never followed
};

// The entries of a folder (ending with "/"), sorted by name.
std::vector<TVxFolderEntry> ListEntries(const std::string& folder);

}  // namespace vx
