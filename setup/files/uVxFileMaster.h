// The file master: copy with backup and journal, deletion of folder trees with
// backup, the version test for overwrites, and (later) pack discovery,
// extraction, component registration and the database update hook.
#pragma once
#include <cstdint>
#include <string>

#include "engine/uVxUndoScript.h"

namespace vx {

class TVxValidatorMaster;
class TProcessMasterCommInterface;
class IVxApplication;

class TVxFileMaster {
 public:
  TVxFileMaster() = default;
  virtual ~TVxFileMaster() = default;

  void SetMyApplication(IVxApplication* app) { app_ = app; }
  void SetValidatorMaster(TVxValidatorMaster* validator) { validator_ = validator; }
  void SetProcessComm(TProcessMasterCommInterface* comm) { comm_ = comm; }

  // 1 done (or skipped by the rules), 0 target not written, -1 source missing /
  // in use, -2 cancelled, -3 backup failed. LastText holds the outcome.
  int VxCopyFile(const std::string& source, const std::string& destination, bool checkVersion,
                 bool noOverwrite, bool restore, IVxUndoJournal* journal, int64_t& totalBytes,
                 int64_t& bytesDone);
  bool PuedoSobreescribirVersion(const std::string& source, const std::string& target);
  // pathWithMask: folder + "/" + mask (e.g. "/x/y/*"). Returns whether the folder was removed.
  bool DeleteDirectory(const std::string& pathWithMask, bool showProgress, bool removeFolder,
                       IVxUndoJournal* journal, bool recursive);
  int64_t CountFiles(const std::string& pathWithMask, bool recursive, const std::string& mirror,
                     bool countBytes, bool countFolders);

 protected:
  IVxApplication* app_ = nullptr;
  TVxValidatorMaster* validator_ = nullptr;
  TProcessMasterCommInterface* comm_ = nullptr;
};

}  // namespace vx
