// Program-wide state and the process services of the update program.
#include "startup/uGlobals.h"

#include "common/VxError.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxCommandLine.h"
#include "engine/uVxProcessMaster.h"

namespace vx {

TWorkingMode WorkingMode = wmNormal;
bool CloseAfterUpdate = false;
bool UseSSL = true;
std::vector<std::string> AppCodes;
std::string InstallApp;
std::string QuietEndReason;
IVxApplication* MyApplication = nullptr;
std::unique_ptr<TVxProcessMaster> ProcessMaster;
std::unique_ptr<IVxHandle> MutexHandle;
std::unique_ptr<IVxHandle> GlobalLockHandle;

// alreadyExists tells the two nullptr results apart: another process holds the mutex (nullptr is
// returned for the caller to handle) or creation failed outright (raises).
std::unique_ptr<IVxHandle> MakeMutex(const std::string& name) {
  bool alreadyExists = false;
  std::unique_ptr<IVxHandle> handle = Platform().MakeMutex(name, alreadyExists);
  if (!handle && !alreadyExists) Raise("MakeMutex: CreateMutex error");
  return handle;
}

bool LockSemaphoreFile(const std::string& path) {
  constexpr int kTries = 5;
  constexpr int kPauseMs = 350;
  // Any lock held from an earlier call is dropped first, so a failed retry leaves GlobalLockHandle
  // empty rather than stale.
  GlobalLockHandle.reset();
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    GlobalLockHandle = Platform().TryLockFile(path);
    if (GlobalLockHandle) return true;
    // The pause comes only between tries, so five tries wait four pauses, 1400 ms in all.
    if (attempt < kTries) Platform().Sleep(kPauseMs);
  }
  return false;
}

int ExecuteAndWait(const std::string& program, const std::string& parameters, bool wait) {
  return ExecuteAndWait(MyApplication, program, parameters, wait);
}

bool RestartWindows(unsigned /*flags*/) { return Platform().RestartSession(); }

namespace {
// Finalisation of this unit: whatever the way out, the handles are closed.
struct ProcessEnd {
  // The destructor of this static object runs at normal program end, so the handles are closed
  // even when ReleaseProcessState was never called explicitly.
  ~ProcessEnd() { ReleaseProcessState(); }
} processEnd;
}  // namespace

void ReleaseProcessState() {
  // Resetting an already empty pointer does nothing, so a second call, after an explicit one, only
  // clears empty state.
  MutexHandle.reset();
  try {
    // Closing the lock file may throw. It is swallowed here so that the static destructor never
    // lets it escape.
    GlobalLockHandle.reset();
  } catch (...) {
  }
  InstallApp.clear();
}

}  // namespace vx
