// The lock files the engine takes during one run: program codes and the paths
// of their lock files.
#pragma once
#include <string>
#include <vector>

namespace vx {

class TVxSemFilesList {
 public:
  void Add(const std::string& code, const std::string& path);
  int IndexOfPath(const std::string& path) const;  // -1 when absent; names without case
  int IndexOfCode(const std::string& code) const;
  int Count() const { return static_cast<int>(codes_.size()); }
  const std::string& Code(int i) const { return codes_.at(i); }
  const std::string& Path(int i) const { return paths_.at(i); }
  void Clear();

 private:
  std::vector<std::string> codes_;
  std::vector<std::string> paths_;
};

}  // namespace vx
