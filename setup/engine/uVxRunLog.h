// The run log of an update: records of date-time, code and text, saved as
// UTF-8 lines "[dd/mm/yyyy HH:MM:SS]CODE>text" + CR LF beside the program.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "common/VxMessageBox.h"

namespace vx {

class TVxRunLog {
 public:
  struct Record {
    std::time_t when;
    std::string code;
    std::string text;
  };

  void Add(const std::string& code, const std::string& text);
  void Add(std::time_t when, const std::string& code, const std::string& text);

  // "dd/mm/yyyy HH:MM:SS" in local time.
  static std::string FormatDateTime(std::time_t when);
  // One saved line: "[" + date-time + "]" + code (every ">" doubled) + ">" + text + "\r\n".
  static std::string FormatRecord(const Record& record);
  std::string Text() const;
  // Replaces the file; raises on any failure (short write included).
  void SaveToFile(const std::string& path) const;

 private:
  // The log is kept as its saved lines, in blocks of about kBlockBytes: a long
  // run's log costs little more than its own size, and growing it never
  // copies what is already there.
  static constexpr size_t kBlockBytes = 64 * 1024;
  std::vector<std::string> blocks_;
  std::time_t stampTime_ = -1;  // the last date-time formatted, and its text
  std::string stamp_;
};

// Keeps the log of the previous run as path + ".1" (replacing an older one)
// before a new log is written to path; nothing happens when there is none.
void KeepPreviousLog(const std::string& path);

// The log file of a run of the program base (ExePath + ExeName):
// base + "_" + machine part + ".log".
std::string RunLogPath(const std::string& base);

// Machine part of the log file name: the computer name, else the login name,
// else a random number from 0 to 2147483646.
std::string LogMachinePart();

// While a run goes on, every message box shown is written to its log.
class TBoxesLogged {
 public:
  explicit TBoxesLogged(MBoxObserver log) : previous_(SetMessageBoxObserver(nullptr)) {
    SetMessageBoxObserver([log = std::move(log), previous = previous_](const MBoxSpec& box,
                                                                       const std::string& answer) {
      if (previous) previous(box, answer);
      log(box, answer);
    });
  }
  ~TBoxesLogged() { SetMessageBoxObserver(previous_); }
  TBoxesLogged(const TBoxesLogged&) = delete;
  TBoxesLogged& operator=(const TBoxesLogged&) = delete;

 private:
  MBoxObserver previous_;
};

}  // namespace vx
