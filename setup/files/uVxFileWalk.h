// Small helpers for walking folders: file masks, names found without case and
// entries that are symbolic links to folders (removed themselves, never walked
// through).
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {

// Case-insensitive match of a file name against a mask with '*' and '?'
// (MatchesWildcard of the zip component: the same rules for packs and folders;
// "*" and "*.*" match every name, "*." names without an extension).
bool MatchesMask(const std::string& name, const std::string& mask);

// Whether a mask holds a wildcard ('*' or '?'); without one it is a plain name.
bool HasWildcard(const std::string& mask);

// Splits "folder/mask" into the folder (ending with "/") and the mask ("*" when empty).
void SplitPathMask(const std::string& pathWithMask, std::string& folder, std::string& mask);

struct TVxFolderEntry {
  std::string name;
  bool isFolder = false;      // a real folder, walked by recursive operations
  bool isFolderLink = false;  // a symbolic link to a folder: never followed
};

// The entries of a folder (ending with "/"), sorted by name.
std::vector<TVxFolderEntry> ListEntries(const std::string& folder);

// The names of one folder, found without case (NameKey of the zip component).
// Packs are written for a file system without case: a name given by a script
// stands for the entry spelt any other way on disk, and two entries whose
// names differ only in case make that name ambiguous.
class TVxFolderNames {
 public:
  // Lists folder (ending with "/"; "" is the current folder). A folder that
  // cannot be listed has no names.
  explicit TVxFolderNames(const std::string& folder);
  // The given names of folder (as ListFolder or ListEntries gave them).
  TVxFolderNames(const std::string& folder, const std::vector<std::string>& names);

  // Every name of the folder equal to name without case.
  const std::vector<std::string>& Matches(const std::string& name) const;
  // The one name of the folder equal to name without case; "" when there is
  // none. Two or more raise the ambiguity, naming them all (never a guess).
  std::string Find(const std::string& name) const;
  // A name that was just created in the folder.
  void Add(const std::string& name);

 private:
  std::string folder_;
  std::unordered_map<std::string, std::vector<std::string>> byKey_;
};

// The path with each part that exists spelt as it is on disk, looked up
// without case folder by folder from the root (or from the current folder
// for a relative path); from the first part that does not exist on, the parts
// keep the spelling given (a new file or folder is named as the script names
// it). A final "/" stays. A folder holding the name twice in different case
// raises the ambiguity.
std::string ResolvePathNoCase(const std::string& path);

// The same for folder + mask: the folder is resolved, and a mask without
// wildcards (a plain name) becomes the name spelt as on disk when it exists.
// A bare mask (no folder) is given back as it is.
std::string ResolveMaskPathNoCase(const std::string& pathWithMask);

}  // namespace vx
