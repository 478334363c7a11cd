// The lock files the engine takes during one run.
#include "engine/uVxSemFilesList.h"

#include "common/VxText.h"

namespace vx {

// Codes and paths are parallel vectors, and each Add keeps them the same length, so index i pairs
// the two. Duplicates are not checked.
void TVxSemFilesList::Add(const std::string& code, const std::string& path) {
  codes_.push_back(code);
  paths_.push_back(path);
}

int TVxSemFilesList::IndexOfPath(const std::string& path) const {
  // The comparison ignores case and the first match wins.
  for (size_t i = 0; i < paths_.size(); ++i)
    if (SameText(paths_[i], path)) return static_cast<int>(i);
  return -1;
}

int TVxSemFilesList::IndexOfCode(const std::string& code) const {
  for (size_t i = 0; i < codes_.size(); ++i)
    if (SameText(codes_[i], code)) return static_cast<int>(i);
  return -1;
}

// Both vectors are cleared together so that their indices stay paired.
void TVxSemFilesList::Clear() {
  codes_.clear();
  paths_.clear();
}

}  // namespace vx
