// The undo journal of the pack being applied: one (command, arguments) entry per
// reversible change, replayed through the script dispatcher in undo mode when
// the pack fails. The masters write through this interface; the engine keeps
// the journal (TVxUndoScript, in memory). This header is the only place that
// writes and reads the text of an entry; the copy and the deletion of the file
// master write through it, and each script command reads its own entries back
// through it.
//
// Entries (every field between double quotes, fields separated by one blank; a
// double quote inside a field is written twice, so any file name reads back
// exactly as it was written, without variables, options or path conversion):
//
//   COPY        "backup" "target"         put the backup back over the target
//                                         (a file replaced by a copy, or deleted)
//   DELETE      "target"                  remove a file the pack added, and the
//                                         folders its copy created once empty
//   MODVER       "line 1" "line 2" "file" write the version file's old lines back
//                                         (the text starts with a blank)
//   EXECUTEUNDO <argument text>           run the pack's undo program: the script
//                                         line's text, read as script text again
#pragma once
#include <optional>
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
  virtual std::vector<std::string> CreatedFolders() const { return {}; }

  // ---- what a journal kept on disk adds (in memory these do nothing) ----
  // A new pack: the journal starts empty, described for whoever reads it.
  virtual void Begin(const std::string& /*description*/) { Clear(); }
  // Whether the journal is kept on disk: the changes it covers may then wait
  // and be made in batches, once their entries are synced.
  virtual bool Durable() const { return false; }
  // Makes every entry added so far durable: it reaches the disk before the
  // change it reverses may. False when the journal could not be written.
  virtual bool Sync() { return true; }
  // The entry at index has been undone: an undo that is interrupted goes on
  // after it, and never runs it twice.
  virtual void MarkUndone(int /*index*/) {}
  virtual bool IsUndone(int /*index*/) const { return false; }
  // The pack's changes are final (its script and its database step are done):
  // from here on an interrupted run is finished forward, never undone.
  virtual bool Commit() { return true; }
};

// ---- the text of the entries ----

// The command words of the entries: the script's own words, so that the
// dispatcher runs an entry as the reverse step of its command.
inline constexpr char kJournalCopy[] = "COPY";
inline constexpr char kJournalDelete[] = "DELETE";
inline constexpr char kJournalModVer[] = "MODVER";
inline constexpr char kJournalExecuteUndo[] = "EXECUTEUNDO";

// The fields of an entry: each between double quotes (a quote inside written
// twice), separated by one blank.
inline std::string JournalFields(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) {
    if (!text.empty()) text += ' ';
    text += '"';
    for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text;
}

// The fields of an argument text written by JournalFields (blanks around the
// whole text ignored); none when the text holds anything else or a number of
// fields other than count.
inline std::optional<std::vector<std::string>> ReadJournalFields(const std::string& params,
                                                                 size_t count) {
  std::vector<std::string> fields;
  size_t i = params.find_first_not_of(' ');
  const size_t end = params.find_last_not_of(' ') + 1;
  while (i < end) {
    if (params[i] != '"') return std::nullopt;
    std::string field;
    for (++i;; ++i) {
      if (i >= end) return std::nullopt;  // not closed
      if (params[i] != '"') {
        field += params[i];
      } else if (i + 1 < end && params[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        break;
      }
    }
    fields.push_back(std::move(field));
    ++i;  // past the closing quote: the end, or one blank before the next field
    if (i < end && (params[i] != ' ' || ++i >= end)) return std::nullopt;
  }
  if (fields.size() != count) return std::nullopt;
  return fields;
}

// COPY: the backup of target, made before it was replaced or deleted.
inline std::string JournalCopyParams(const std::string& backup, const std::string& target) {
  return JournalFields({backup, target});
}
struct TJournalCopy {
  std::string backup, target;
};
inline std::optional<TJournalCopy> ReadJournalCopy(const std::string& params) {
  const auto fields = ReadJournalFields(params, 2);
  if (!fields) return std::nullopt;
  return TJournalCopy{(*fields)[0], (*fields)[1]};
}

// DELETE: a file the pack added.
inline std::string JournalDeleteParams(const std::string& target) {
  return JournalFields({target});
}
inline std::optional<std::string> ReadJournalDelete(const std::string& params) {
  const auto fields = ReadJournalFields(params, 1);
  if (!fields) return std::nullopt;
  return (*fields)[0];
}

// MODVER: the version file's lines before it was rewritten.
inline std::string JournalModVerParams(const std::string& line1, const std::string& line2,
                                       const std::string& file) {
  return " " + JournalFields({line1, line2, file});
}
struct TJournalModVer {
  std::string line1, line2, file;
};
inline std::optional<TJournalModVer> ReadJournalModVer(const std::string& params) {
  const auto fields = ReadJournalFields(params, 3);
  if (!fields) return std::nullopt;
  return TJournalModVer{(*fields)[0], (*fields)[1], (*fields)[2]};
}

}  // namespace vx
