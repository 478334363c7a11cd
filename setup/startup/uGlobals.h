// Program-wide state of the update program (working mode, settings read at
// start-up, the held mutex and lock file) and the small process services built
// on the platform layer. The engine is handed what it needs of it
// (TVxEngineSettings) and never reads it.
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
// The application object of this process (not owned).
extern IVxApplication* MyApplication;
// The engine of the run, created by LoadStartupParams.
extern std::unique_ptr<TVxProcessMaster> ProcessMaster;

// Single-instance mutex held by this process, and the program's lock file
// held open while "(IsGlobal)" is configured.
extern std::unique_ptr<IVxHandle> MutexHandle;
extern std::unique_ptr<IVxHandle> GlobalLockHandle;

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
// Process end: releases the mutex and the lock file.
void ReleaseProcessState();

}  // namespace vx
