// The undo journal on disk: records appended to a text file, each with its
// checksum, read back after an interruption.
#include "engine/uVxDiskJournal.h"

#include <cstdio>

#include "common/VxChecksum.h"
#include "common/VxError.h"
#include "platform/VxPlatform.h"

namespace vx {

namespace {

// Record keywords: Load checks the header word, and ApplyRecord matches the second word of each
// numbered record against these and the kJournal entry words.
constexpr char kHeaderWord[] = "JOURNAL";
constexpr char kFolderWord[] = "FOLDER";
constexpr char kDropWord[] = "DROP";
constexpr char kUndoneWord[] = "UNDONE";
constexpr char kCommitWord[] = "COMMIT";
constexpr char kVariableWord[] = "VAR";

// Backslash, line feed and carriage return become two-character sequences, so a record never spans
// lines and the line feed stays the record separator; for example, "a", line feed, "b" is written
// as a, backslash, n, b.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Reverses Escape. A lone trailing backslash, or a backslash before anything other than a
// backslash, n or r, makes the line invalid, so only text Escape could produce is accepted.
bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) return false;
    if (text[i] == '\\')
      out += '\\';
    else if (text[i] == 'n')
      out += '\n';
    else if (text[i] == 'r')
      out += '\r';
    else
      return false;
  }
  return true;
}

// "<word> <rest>": the word and the rest (without the blank).
void SplitWord(const std::string& text, std::string& word, std::string& rest) {
  // With no blank, npos makes substr return the whole text as the word and the rest is empty; for
  // example, "COMMIT" gives word "COMMIT" and rest "".
  const size_t blank = text.find(' ');
  word = text.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

// Accepts only decimal digits, at most 18 of them, so n * 10 + digit never leaves int64_t
// (eighteen nines is below 2^63); an empty text, a sign or a blank fails.
bool ParseNumber(const std::string& text, int64_t& n) {
  if (text.empty() || text.size() > 18) return false;
  n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return true;
}

// The message raised when the journal cannot be opened or written, naming the file.
std::string JournalError(const std::string& path) {
  return "No se puede escribir el diario de la actualización \"" + path + "\".";
}

}  // namespace

TVxDiskJournal::TVxDiskJournal(std::string path) : path_(std::move(path)) {}

TVxDiskJournal::~TVxDiskJournal() {
  if (file_) file_->Close();
}

// The checksum covers the escaped text, which is exactly what ReadRecordLine checks again;
// snprintf writes 8 lowercase hex digits and the NUL into the 9 bytes.
std::string TVxDiskJournal::RecordLine(const std::string& text) {
  const std::string escaped = Escape(text);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(escaped));
  return std::string(crc) + " " + escaped + "\n";
}

bool TVxDiskJournal::ReadRecordLine(const std::string& line, std::string& text) {
  // "xxxxxxxx " and the escaped text; the line feed is not part of line.
  if (line.size() < 9 || line[8] != ' ') return false;
  // Only lowercase hex digits are read, matching the %08x written by RecordLine, so an uppercase
  // digit rejects the line.
  uint32_t crc = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = line[static_cast<size_t>(i)];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    crc = crc << 4 | static_cast<uint32_t>(digit);
  }
  const std::string escaped = line.substr(9);
  // The checksum is compared before unescaping, so a line cut short or altered fails even when its
  // escapes happen to be valid.
  return Crc32(escaped) == crc && Unescape(escaped, text);
}

// Returns to an empty journal with no open file; numbering restarts at 1 because the header record
// carries no number.
void TVxDiskJournal::Reset() {
  if (file_) file_->Close();
  file_.reset();
  entries_.Clear();
  numbers_.clear();
  undone_.clear();
  createdFolders_.clear();
  variables_.clear();
  description_.clear();
  next_ = 1;
  unsynced_ = false;
  committed_ = false;
  tornBytes_ = 0;
}

bool TVxDiskJournal::Exists() const {
  const FileAttrs attrs = Platform().Stat(path_);
  return attrs.exists && !attrs.isDirectory;
}

// Replays one numbered record into memory. Numbers must run 1, 2, 3 and so on with no gap or
// repeat, so a duplicated or skipped record ends the load there; next_ advances only when the
// record is accepted.
bool TVxDiskJournal::ApplyRecord(const std::string& text) {
  std::string number, rest, word, args;
  SplitWord(text, number, rest);
  int64_t n = 0;
  if (!ParseNumber(number, n) || n != next_) return false;
  SplitWord(rest, word, args);
  int64_t target = 0;
  if (word == kFolderWord) {
    const std::optional<std::string> folder = ReadJournalDelete(args);
    if (!folder) return false;
    createdFolders_.insert(*folder);
  } else if (word == kDropWord || word == kUndoneWord) {
    if (!ParseNumber(args, target)) return false;
    // Only the last entry can be withdrawn; any entry can be undone.
    if (word == kDropWord) {
      // DROP must name the newest live entry, as DeleteLast does; for example, with entries
      // numbered 3 and 5, "DROP 5" is accepted and "DROP 3" is rejected.
      if (numbers_.empty() || numbers_.back() != target) return false;
      entries_.DeleteLast();
      numbers_.pop_back();
      undone_.pop_back();
    } else {
      bool found = false;
      for (size_t i = 0; i < numbers_.size() && !found; ++i)
        if (numbers_[i] == target) found = undone_[i] = true;
      if (!found) return false;
    }
  } else if (word == kVariableWord) {
    const auto fields = ReadJournalFields(args, 2);
    if (!fields) return false;
    variables_.emplace_back((*fields)[0], (*fields)[1]);
  } else if (word == kCommitWord) {
    committed_ = true;
  } else if (word == kJournalCopy || word == kJournalDelete || word == kJournalModVer ||
             word == kJournalExecuteUndo) {
    // Each entry keeps its record number, because later DROP and UNDONE records refer to entries
    // by that number, not by index.
    entries_.Add(word, args);
    numbers_.push_back(n);
    undone_.push_back(false);
  } else {
    return false;
  }
  ++next_;
  return true;
}

bool TVxDiskJournal::Load() {
  Reset();
  // A journal that is there but cannot be read is not taken for none, and a
  // read that fails is no end of the file: what was not read would be taken
  // for a torn record and cut off.
  const std::string unreadable =
      "No se puede leer el diario de la actualización \"" + path_ + "\".";
  std::unique_ptr<IVxFile> in = Platform().Open(path_, OpenMode::Read);
  // A file that exists but will not open raises; a missing file means there is no journal.
  if (!in) {
    if (Exists()) Raise(unreadable);
    return false;
  }
  std::string data;
  char buffer[65536];
  int64_t n = 0;
  while ((n = in->Read(buffer, sizeof buffer)) > 0) data.append(buffer, size_t(n));
  in->Close();
  if (n < 0) Raise(unreadable);
  // The first record must be ours, whole and of a version we read.
  size_t end = data.find('\n');
  std::string text, word, rest, version;
  // A missing or damaged header means the file is not a journal, and false is returned without
  // changing the file.
  if (end == std::string::npos || !ReadRecordLine(data.substr(0, end), text)) return false;
  SplitWord(text, word, rest);
  // The description is everything after the version, so it may contain blanks.
  SplitWord(rest, version, description_);
  if (word != kHeaderWord || version != std::to_string(kFormatVersion)) return false;
  size_t valid = end + 1;
  // valid is the offset just past the last accepted record. The loop stops at a line with no line
  // feed, a bad checksum or a record ApplyRecord rejects.
  while (valid < data.size()) {
    end = data.find('\n', valid);
    if (end == std::string::npos || !ReadRecordLine(data.substr(valid, end - valid), text) ||
        !ApplyRecord(text))
      break;
    valid = end + 1;
  }
  // For example, 100 bytes read with the last good record ending at 90 gives 10 torn bytes, and
  // the file is truncated to 90.
  tornBytes_ = static_cast<int64_t>(data.size() - valid);
  // What follows the last good record goes, so that new records follow it.
  file_ = Platform().Open(path_, OpenMode::ReadWrite);
  // Seek puts the write position after the last good record, so Append continues with next_.
  if (!file_ || (tornBytes_ > 0 && !file_->Truncate(static_cast<int64_t>(valid))) ||
      !file_->Seek(static_cast<int64_t>(valid)))
    Raise(JournalError(path_));
  return true;
}

void TVxDiskJournal::Begin(const std::string& description) {
  Reset();
  description_ = description;
  // Write mode replaces any earlier journal at this path.
  file_ = Platform().Open(path_, OpenMode::Write);
  if (!file_) Raise(JournalError(path_));
  const std::string header = RecordLine(std::string(kHeaderWord) + " " +
                                        std::to_string(kFormatVersion) + " " + description);
  // The header is synced at once; a short write or a failed sync raises.
  if (file_->Write(header.data(), static_cast<int64_t>(header.size())) !=
          static_cast<int64_t>(header.size()) ||
      !file_->Sync())
    Raise(JournalError(path_));
}

void TVxDiskJournal::Clear() {
  // Taken before Reset closes the file, so a journal opened in this run is deleted; when no file
  // exists, nothing is deleted.
  const bool had = file_ != nullptr || Exists();
  Reset();
  if (had) Platform().DeleteFile(path_);
}

void TVxDiskJournal::Append(const std::string& text) {
  // Append before Begin or Load, or after a failed write, raises.
  if (!file_) Raise(JournalError(path_));
  const std::string line = RecordLine(std::to_string(next_) + " " + text);
  if (file_->Write(line.data(), static_cast<int64_t>(line.size())) !=
      static_cast<int64_t>(line.size())) {
    // A torn record is cut when the journal is read again; nothing may follow it.
    file_->Close();
    file_.reset();
    Raise(JournalError(path_));
  }
  ++next_;
  unsynced_ = true;
}

void TVxDiskJournal::Add(const std::string& command, const std::string& params) {
  // The number is taken before Append advances next_, and memory changes only after Append
  // succeeded, so when it raises, memory and file still agree.
  const int64_t number = next_;
  Append(command + " " + params);
  entries_.Add(command, params);
  numbers_.push_back(number);
  undone_.push_back(false);
}

void TVxDiskJournal::DeleteLast() {
  // With no entries nothing is written.
  if (numbers_.empty()) return;
  Append(std::string(kDropWord) + " " + std::to_string(numbers_.back()));
  entries_.DeleteLast();
  numbers_.pop_back();
  undone_.pop_back();
}

void TVxDiskJournal::AddVariable(const std::string& name, const std::string& value) {
  Append(std::string(kVariableWord) + " " + JournalFields({name, value}));
  variables_.emplace_back(name, value);
}

void TVxDiskJournal::AddCreatedFolder(const std::string& folder) {
  Append(std::string(kFolderWord) + " " + JournalDeleteParams(folder));
  createdFolders_.insert(folder);
}

void TVxDiskJournal::MarkUndone(int index) {
  // Out-of-range or already undone indexes are ignored, so no UNDONE record is written twice for
  // the same entry.
  if (index < 0 || index >= Count() || undone_[static_cast<size_t>(index)]) return;
  Append(std::string(kUndoneWord) + " " + std::to_string(numbers_[static_cast<size_t>(index)]));
  undone_[static_cast<size_t>(index)] = true;
}

bool TVxDiskJournal::IsUndone(int index) const {
  return index >= 0 && index < Count() && undone_[static_cast<size_t>(index)];
}

bool TVxDiskJournal::Sync() {
  // With nothing appended since the last sync, this succeeds without touching the file, even when
  // none is open.
  if (!unsynced_) return true;
  if (!file_ || !file_->Sync()) return false;
  unsynced_ = false;
  return true;
}

bool TVxDiskJournal::Commit() {
  try {
    // A write failure is turned into false here instead of a raise.
    Append(kCommitWord);
  } catch (...) {
    return false;
  }
  if (!Sync()) return false;
  // Committed is set only after the COMMIT record was written and synced.
  committed_ = true;
  return true;
}

}  // namespace vx
