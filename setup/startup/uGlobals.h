// Program-wide state of the update program (working mode, settings read at
// start-up, the held mutex and lock file, the lock files of the running
// update) and the small process services built on the platform layer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/VxPlatform.h"

namespace vx {

class IVxApplication;
class TVxProcessMaster;

enum TWorkingMode { wmNormal, wmSimple, wmSingleProgram };

extern TWorkingMode WorkingMode;
extern bool CloseAfterUpdate;
extern bool UseSSL;
extern std::vector<std::string> AppCodes;
extern std::string InstallApp;
// Why start-up ended quietly (another updater of the same program runs, or
// Cancel at the program's lock box): one sentence; empty otherwise.
extern std::string QuietEndReason;
// Password of the update pack archives; read from the settings at start-up,
// never written to a log or a message.
extern std::string PackPassword;
// The application object of this process (not owned).
extern IVxApplication* MyApplication;
// The engine of the run, created by LoadStartupParams.
extern std::unique_ptr<TVxProcessMaster> ProcessMaster;

// Single-instance mutex held by this process, and the program's lock file
// held open while "(IsGlobal)" is configured.
extern std::unique_ptr<IVxHandle> MutexHandle;
extern std::unique_ptr<IVxHandle> GlobalLockHandle;

// Lock files taken during one RunProcess: program codes and lock-file paths.
class TVxSemFilesList {
 public:
  void Add(const std::string& code, const std::string& path);
  int IndexOfPath(const std::string& path) const;  // -1 when absent; names without case
  int IndexOfCode(const std::string& code) const;
  int Count() const { return static_cast<int>(codes_.size()); }
  const std::string& Code(int i) const { return codes_.at(i); }
  const std::string& Path(int i) const { return paths_.at(i); }
  void Clear();

 private:
  std::vector<std::string> codes_;
  std::vector<std::string> paths_;
};
// Exists while RunProcess runs.
extern std::unique_ptr<TVxSemFilesList> SemFilesList;

// Creates the machine-wide mutex. nullptr when another process holds it;
// raises "MakeMutex: CreateMutex error" when it cannot be created at all.
std::unique_ptr<IVxHandle> MakeMutex(const std::string& name);
// Exclusive open of a program's lock file: five tries 350 ms apart. The held
// lock (or none) is kept in GlobalLockHandle.
bool LockSemaphoreFile(const std::string& path);
// Starts program (double quotes removed) with the blank-separated parameters
// (double quotes group, and are dropped); with wait, pumps the application
// until it ends. 0 when started, -1 otherwise.
int ExecuteAndWait(const std::string& program, const std::string& parameters, bool wait);
// Restarts the session; whether the request was accepted.
bool RestartWindows(unsigned flags = 0);
// Process end: releases the mutex and the lock file, wipes the pack password.
void ReleaseProcessState();

}  // namespace vx
