// The undo journal of a pack kept in a file of the undo folder, so that a run
// that is killed, or a machine that loses power, leaves behind what is needed
// to put the installation back (or to finish a pack that was complete).
//
// The file is text a support engineer can read, one record a line:
//
//   <crc> <text>
//
// <crc> is the CRC-32 of <text> in 8 hex digits; in <text> a backslash, a
// line feed and a carriage return are written "\\", "\n" and "\r". The first
// record is "JOURNAL 1 <description of the pack>"; every later one begins
// with its number:
//
//   <n> COPY "backup" "target"       an entry (the words and fields of
//   <n> DELETE "target"              uVxUndoJournal.h), undone last first
//   <n> MODVER "1" "2" "file"
//   <n> EXECUTEUNDO <text>
//   <n> VAR "name" "value"           a variable the undo needs (the pack's
//                                    working folder, where its undo programs lie)
//   <n> FOLDER "folder"              a folder the pack's copies created
//   <n> DROP <m>                     entry m is withdrawn (its change never happened)
//   <n> UNDONE <m>                   entry m has been undone
//   <n> COMMIT                       the pack is complete: nothing is undone any more
//
// A record that was being written when the run stopped (cut short, or with a
// checksum that does not match) and everything after it is ignored, and cut
// off when the journal is loaded again.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/uVxUndoJournal.h"
#include "engine/uVxMemoryJournal.h"

namespace vx {

class IVxFile;

class TVxDiskJournal : public IVxUndoJournal {
 public:
  // The journal's file name in the undo folder.
  static constexpr char kFileName[] = "undo.journal";
  static constexpr int kFormatVersion = 1;

  explicit TVxDiskJournal(std::string path);
  ~TVxDiskJournal() override;

  // Reads the journal file: false when there is none (or it is no journal of
  // ours); raises when it is there but cannot be read. A torn last record is
  // cut off; TornBytes says how many bytes went.
  bool Load();

  // A new journal for the pack: the file is (re)written with its first
  // record and synced. Raises, naming the file, when it cannot be written.
  void Begin(const std::string& description) override;
  // Forgets every entry and deletes the file.
  void Clear() override;
  // Each record is written at once (a killed process loses nothing) and
  // reaches the disk at the next Sync. They raise when the file cannot be
  // written: the change the record is for must then not happen.
  void Add(const std::string& command, const std::string& params) override;
  void DeleteLast() override;
  void AddCreatedFolder(const std::string& folder) override;
  void MarkUndone(int index) override;
  bool Sync() override;
  bool Commit() override;
  bool Durable() const override { return true; }

  std::string GetCommand(int index) const override { return entries_.GetCommand(index); }
  std::string GetParams(int index) const override { return entries_.GetParams(index); }
  int Count() const override { return entries_.Count(); }
  bool IsCreatedFolder(const std::string& folder) const override {
    return createdFolders_.count(folder) > 0;
  }
  bool IsUndone(int index) const override;
  std::vector<std::string> CreatedFolders() const override {
    return {createdFolders_.begin(), createdFolders_.end()};
  }

  // A variable of the run that the undo of an entry reads (an undo program
  // named "<UpdateTempPath>..."), so that a later run can set it again.
  void AddVariable(const std::string& name, const std::string& value);
  const std::vector<std::pair<std::string, std::string>>& Variables() const { return variables_; }

  bool Committed() const { return committed_; }
  const std::string& Description() const { return description_; }
  const std::string& Path() const { return path_; }
  int64_t TornBytes() const { return tornBytes_; }
  // Whether the file exists and holds a journal (of any state).
  bool Exists() const;

  // The text of a record line (checksum, escaped text, line feed), and back:
  // the text, or false for a line that is torn or damaged.
  static std::string RecordLine(const std::string& text);
  static bool ReadRecordLine(const std::string& line, std::string& text);

 private:
  void Append(const std::string& text);
  void Reset();
  bool ApplyRecord(const std::string& text);

  std::string path_;
  std::unique_ptr<IVxFile> file_;
  TVxUndoScript entries_;
  std::vector<int64_t> numbers_;  // the record number of each entry
  std::vector<bool> undone_;
  std::set<std::string> createdFolders_;
  std::vector<std::pair<std::string, std::string>> variables_;
  std::string description_;
  int64_t next_ = 1;
  bool unsynced_ = false;
  bool committed_ = false;
  int64_t tornBytes_ = 0;
};

}  // namespace vx
