// Folder walking helpers of the file master.
#include "files/uVxFileWalk.h"

#include <algorithm>

#include "common/VxError.h"
#include "common/VxZipNames.h"
#include "platform/VxPlatform.h"

namespace vx {

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An entry whose long form (links resolved) is not its folder's long form
// plus its own name is a symbolic link.
bool IsLink(const std::string& folder, const std::string& name) {
  IVxPlatform& p = Platform();
  const std::string resolved = WithoutTrailingSlash(p.LongPath(folder + name));
  const std::string parent = WithoutTrailingSlash(p.LongPath(folder));
  return resolved != (parent == "/" ? parent : parent + "/") + name;
}

// "Los nombres "/a/X" y "/a/x" ...": every spelling found, with its folder.
[[noreturn]] void RaiseAmbiguous(const std::string& folder, const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " y " : ", ";
    list += "\"" + folder + names[i] + "\"";
  }
  Raise("Los nombres " + list +
        " sólo se diferencian en mayúsculas y minúsculas; no se sabe cuál usar. Deje sólo uno "
        "de ellos.");
}

// The one name of folder equal to name without case ("" when none), from one
// look at the folder: the spellings are compared only where the lengths agree
// (folding case keeps the length of a name).
std::string FindOne(const std::string& folder, const std::string& name) {
  const std::string key = NameKey(name);
  std::vector<std::string> found;
  for (std::string& entry : Platform().ListFolder(folder))
    if (entry.size() == key.size() && NameKey(entry) == key) found.push_back(std::move(entry));
  if (found.size() > 1) RaiseAmbiguous(folder, found);
  return found.empty() ? std::string() : found.front();
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  return MatchesWildcard(name, mask);
}

bool HasWildcard(const std::string& mask) { return mask.find_first_of("*?") != std::string::npos; }

void SplitPathMask(const std::string& pathWithMask, std::string& folder, std::string& mask) {
  const size_t slash = pathWithMask.rfind('/');
  folder = slash == std::string::npos ? std::string() : pathWithMask.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? pathWithMask : pathWithMask.substr(slash + 1);
  mask = name.empty() ? std::string(1, '*') : std::move(name);
}

std::vector<TVxFolderEntry> ListEntries(const std::string& folder) {
  std::vector<std::string> names = Platform().ListFolder(folder);
  std::sort(names.begin(), names.end());
  std::vector<TVxFolderEntry> entries;
  for (const std::string& name : names) {
    TVxFolderEntry entry{name};
    if (Platform().Stat(folder + name).isDirectory) {
      entry.isFolderLink = IsLink(folder, name);
      entry.isFolder = !entry.isFolderLink;
    }
    entries.push_back(entry);
  }
  return entries;
}

TVxFolderNames::TVxFolderNames(const std::string& folder)
    : TVxFolderNames(folder, Platform().ListFolder(folder)) {}

TVxFolderNames::TVxFolderNames(const std::string& folder, const std::vector<std::string>& names)
    : folder_(folder) {
  for (const std::string& name : names) Add(name);
}

const std::vector<std::string>& TVxFolderNames::Matches(const std::string& name) const {
  static const std::vector<std::string> kNone;
  const auto it = byKey_.find(NameKey(name));
  return it == byKey_.end() ? kNone : it->second;
}

std::string TVxFolderNames::Find(const std::string& name) const {
  const std::vector<std::string>& found = Matches(name);
  if (found.size() > 1) RaiseAmbiguous(folder_, found);
  return found.empty() ? std::string() : found.front();
}

void TVxFolderNames::Add(const std::string& name) {
  std::vector<std::string>& same = byKey_[NameKey(name)];
  if (std::find(same.begin(), same.end(), name) == same.end()) same.push_back(name);
}

std::string ResolvePathNoCase(const std::string& path) {
  std::string resolved;
  size_t pos = 0;
  while (pos < path.size() && path[pos] == '/') resolved += path[pos++];
  bool missing = false;
  while (pos < path.size()) {
    const size_t slash = path.find('/', pos);
    std::string part =
        path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? path.size() : slash + 1;
    if (!missing && !part.empty() && part != "." && part != "..") {
      const std::string found = FindOne(resolved, part);
      if (!found.empty())
        part = found;
      else  // not listed: a folder that may be crossed but not read still counts
        missing = !Platform().Stat(resolved + part).exists;
    }
    resolved += part;
    if (slash != std::string::npos) resolved += '/';
  }
  return resolved;
}

std::string ResolveMaskPathNoCase(const std::string& pathWithMask) {
  std::string folder, mask;
  SplitPathMask(pathWithMask, folder, mask);
  if (folder.empty()) return pathWithMask;  // a bare mask names no folder
  folder = ResolvePathNoCase(folder);
  if (HasWildcard(mask)) return folder + mask;
  const std::string found = FindOne(folder, mask);
  return folder + (found.empty() ? mask : found);
}

}  // namespace vx
