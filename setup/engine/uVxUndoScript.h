// The undo journal of the pack being applied: one (command, arguments) entry per
// reversible change, replayed last to first when the pack fails. The journal is
// an interface so that a persistent journal can replace the in-memory one.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace vx {

class IVxUndoJournal {
 public:
  virtual ~IVxUndoJournal() = default;
  virtual void Clear() = 0;
  virtual void Add(const std::string& command, const std::string& params) = 0;
  virtual std::string GetCommand(int index) const = 0;  // "" out of range
  virtual std::string GetParams(int index) const = 0;   // "" out of range
  virtual int Count() const = 0;
  virtual void DeleteLast() = 0;  // nothing when empty
  // Folders (without their trailing "/") that the pack's copies created, so
  // that the undo can remove them again once they are left empty. They are
  // not entries: Count does not see them; Clear forgets them.
  virtual void AddCreatedFolder(const std::string& /*folder*/) {}
  virtual bool IsCreatedFolder(const std::string& /*folder*/) const { return false; }
};

// The in-memory journal.
class TVxUndoScript : public IVxUndoJournal {
 public:
  void Clear() override {
    commands_.clear();
    params_.clear();
    createdFolders_.clear();
  }
  void Add(const std::string& command, const std::string& params) override {
    commands_.push_back(command);
    params_.push_back(params);
  }
  std::string GetCommand(int index) const override {
    return index >= 0 && index < Count() ? commands_[index] : std::string();
  }
  std::string GetParams(int index) const override {
    return index >= 0 && index < Count() ? params_[index] : std::string();
  }
  int Count() const override { return static_cast<int>(commands_.size()); }
  void DeleteLast() override {
    if (!commands_.empty()) {
      commands_.pop_back();
      params_.pop_back();
    }
  }
  void AddCreatedFolder(const std::string& folder) override { createdFolders_.insert(folder); }
  bool IsCreatedFolder(const std::string& folder) const override {
    return createdFolders_.count(folder) > 0;
  }

 private:
  std::vector<std::string> commands_;
  std::vector<std::string> params_;
  std::set<std::string> createdFolders_;
};

}  // namespace vx
