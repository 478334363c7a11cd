// Entry names of the zip component: wildcard masks that select entries, and the check that keeps
// every extracted entry inside its target folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// '*' matches any run of characters (also "/"), '?' exactly one; ASCII case is ignored.
bool MatchesWildcard(std::string_view text, std::string_view mask);

// Whether the masks select a stored path ("a/b.txt", folder entries end with "/"), following the
// rules documented in VxZip.h. Backslashes in path and masks count as "/".
bool MasksSelect(const std::vector<std::string>& masks, std::string_view storedPath,
                 bool processSubfolders);

// The stored name as a path relative to the target folder ("a/b/c.txt"; a folder entry keeps its
// final "/"; "" for the folder itself), or nothing when the name is unsafe: absolute, with a drive
// letter ("C:"), or climbing above the target folder with ".." (backslashes count as "/").
std::optional<std::string> SafeEntryPath(std::string_view storedName);

// The last name of a path, ignoring a final "/" ("a/b/" -> "b").
std::string_view EntryOwnName(std::string_view path);

}  // namespace vx
