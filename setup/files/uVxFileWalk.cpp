// Folder walking helpers of the file master.
#include "files/uVxFileWalk.h"

#include <algorithm>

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

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  return MatchesWildcard(name, mask);
}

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

}  // namespace vx
