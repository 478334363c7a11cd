// TVxUndoScript, the in-memory undo journal: the journal of every run (the
// entries and their text are described with the interface).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/uVxUndoJournal.h"

namespace vx {

// The in-memory journal. A pack's script may make a change per line for
// hundreds of thousands of lines: each entry is kept as "command", a NUL and
// "params" in blocks of text of about kBlockBytes, with one small reference
// per entry, so the journal costs little more than its own text and growing
// it never copies what is already there.
class TVxUndoScript : public IVxUndoJournal {
 public:
  void Clear() override {
    blocks_.clear();
    entries_.clear();
    createdFolders_.clear();
  }
  void Add(const std::string& command, const std::string& params) override {
    const size_t size = command.size() + 1 + params.size();
    if (blocks_.empty() || blocks_.back().size() + size > blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(size > kBlockBytes ? size : kBlockBytes);
    }
    std::string& block = blocks_.back();
    entries_.push_back(
        {static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint32_t>(block.size())});
    block.append(command).push_back('\0');
    block.append(params);
  }
  std::string GetCommand(int index) const override {
    const std::string_view e = Entry(index);
    return std::string(e.substr(0, e.find('\0')));
  }
  std::string GetParams(int index) const override {
    const std::string_view e = Entry(index);
    const size_t nul = e.find('\0');
    return nul == std::string_view::npos ? std::string() : std::string(e.substr(nul + 1));
  }
  int Count() const override { return static_cast<int>(entries_.size()); }
  void DeleteLast() override {
    if (entries_.empty()) return;
    const Ref last = entries_.back();
    entries_.pop_back();
    blocks_[last.block].resize(last.offset);
    if (last.offset == 0) blocks_.pop_back();  // the entry had the last block to itself
  }
  void AddCreatedFolder(const std::string& folder) override { createdFolders_.insert(folder); }
  bool IsCreatedFolder(const std::string& folder) const override {
    return createdFolders_.count(folder) > 0;
  }
  std::vector<std::string> CreatedFolders() const override {
    return {createdFolders_.begin(), createdFolders_.end()};
  }

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;
  struct Ref {
    uint32_t block;
    uint32_t offset;
  };
  // The text of entry index ("" out of range): it ends where the next entry of
  // its block begins, or with the block.
  std::string_view Entry(int index) const {
    if (index < 0 || index >= Count()) return {};
    const Ref r = entries_[static_cast<size_t>(index)];
    const std::string& block = blocks_[r.block];
    const bool nextInBlock = static_cast<size_t>(index) + 1 < entries_.size() &&
                             entries_[static_cast<size_t>(index) + 1].block == r.block;
    const size_t end = nextInBlock ? entries_[static_cast<size_t>(index) + 1].offset : block.size();
    return std::string_view(block).substr(r.offset, end - r.offset);
  }

  std::vector<std::string> blocks_;
  std::vector<Ref> entries_;
  std::set<std::string> createdFolders_;
};

}  // namespace vx
