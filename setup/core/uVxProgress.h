// What a master (file, HTTP, FTP, variable table) reports while it works, and
// how it learns that the user cancelled: the part of the engine's interface the
// masters use. The engine implements it (TProcessMasterCommInterface).
#pragma once
#include <string>

#include "core/uVxFormCodes.h"  // the modes (pm...) and action kinds (ak...) taken below

namespace vx {

class IVxProgress {
 public:
  virtual ~IVxProgress() = default;
  // The status line under the action; a text starting with "@" is progress
  // that replaces the previous line and is not logged.
  virtual void ShowStatus(const std::string& text) = 0;
  // The action being done, with the kind (ak...) that picks its picture.
  virtual void ShowAction(const std::string& text, int icon) = 0;
  // Percentage of the work done.
  virtual void SetProgress(int percent) = 0;
  // The panel the window shows (pm...; pmProgress while a master works).
  virtual void SetMode(int mode) = 0;
  // One line of the run log.
  virtual void WriteLog(const std::string& text) = 0;
  // The user asked to cancel the run.
  virtual bool IsCancelled() = 0;
};

}  // namespace vx
