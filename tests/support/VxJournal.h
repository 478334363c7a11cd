// Reading an undo journal in tests: its entries as lines, the paths of an
// entry, and undoing it by hand to check that it holds what an undo needs.
#pragma once
#include <string>
#include <vector>

#include "engine/uVxMemoryJournal.h"

namespace vxtest {

// The journal as "COMMAND args" lines.
std::vector<std::string> JournalLines(const vx::IVxUndoJournal& journal);

// The quoted paths of a journal argument text.
std::vector<std::string> QuotedPaths(const std::string& params);

// Undoes a journal by hand, last entry first: COPY puts the backup (content
// and mode) back over the target, DELETE removes the target.
void ReplayJournal(const vx::IVxUndoJournal& journal);

}  // namespace vxtest
