// The undo journal of the pack being applied, as the masters write it: one
// (command, arguments) entry per reversible change, replayed last to first when
// the pack fails. The engine owns the journal (TVxUndoScript keeps it in memory).
#pragma once
#include <string>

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

}  // namespace vx
