// Entry names of the zip component: wildcard masks that select entries, and the check that keeps
// every extracted entry inside its target folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Wildcard masks as pack authors write them: '*' matches any run of characters (also "/"), '?'
// exactly one character (a UTF-8 sequence counts as one); "*" and "*.*" match every name, also
// one without a dot (a mask ending in ".*" also matches the name without that extension: "prog.*"
// matches "prog"); a mask ending in "." matches names without an extension only ("*." ->
// "nominas", not "a.txt"; the extension is looked for after the last "/"). Case is ignored as
// NameKey folds it.
bool MatchesWildcard(std::string_view text, std::string_view mask);

// The name with its case folded, for comparing names without case: ASCII letters and the
// letters of Latin-1 (UTF-8 "Ñ" -> "ñ", "Á" -> "á") become lower case; any other byte stays.
std::string NameKey(std::string_view name);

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
