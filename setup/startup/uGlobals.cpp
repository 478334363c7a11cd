// Program-wide state and the process services of the update program.
#include "startup/uGlobals.h"

#include "common/VxError.h"
#include "common/VxText.h"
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
std::string PackPassword;
IVxApplication* MyApplication = nullptr;
std::unique_ptr<TVxProcessMaster> ProcessMaster;
std::unique_ptr<IVxHandle> MutexHandle;
std::unique_ptr<IVxHandle> GlobalLockHandle;
std::unique_ptr<TVxSemFilesList> SemFilesList;

void TVxSemFilesList::Add(const std::string& code, const std::string& path) {
  codes_.push_back(code);
  paths_.push_back(path);
}

int TVxSemFilesList::IndexOfPath(const std::string& path) const {
  for (size_t i = 0; i < paths_.size(); ++i)
    if (SameText(paths_[i], path)) return static_cast<int>(i);
  return -1;
}

int TVxSemFilesList::IndexOfCode(const std::string& code) const {
  for (size_t i = 0; i < codes_.size(); ++i)
    if (SameText(codes_[i], code)) return static_cast<int>(i);
  return -1;
}

void TVxSemFilesList::Clear() {
  codes_.clear();
  paths_.clear();
}

std::unique_ptr<IVxHandle> MakeMutex(const std::string& name) {
  bool alreadyExists = false;
  std::unique_ptr<IVxHandle> handle = Platform().MakeMutex(name, alreadyExists);
  if (!handle && !alreadyExists) Raise("MakeMutex: CreateMutex error");
  return handle;
}

bool LockSemaphoreFile(const std::string& path) {
  constexpr int kTries = 5;
  constexpr int kPauseMs = 350;
  GlobalLockHandle.reset();
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    GlobalLockHandle = Platform().TryLockFile(path);
    if (GlobalLockHandle) return true;
    if (attempt < kTries) Platform().Sleep(kPauseMs);
  }
  return false;
}

int ExecuteAndWait(const std::string& program, const std::string& parameters, bool wait) {
  try {
    std::vector<std::string> args;
    for (const std::string& word : SplitCommandLine(parameters)) args.push_back(UnquoteWord(word));
    IVxApplication* app = MyApplication;
    auto pump = [app] {
      if (!app) return true;
      app->ProcessMessages();
      return !app->Terminated();
    };
    return Platform().Execute(UnquoteWord(program), args, wait, pump) == 0 ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

bool RestartWindows(unsigned /*flags*/) { return Platform().RestartSession(); }

namespace {
void Wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = '\0';
  secret.clear();
}

// Finalisation of this unit: whatever the way out, the handles are closed.
struct ProcessEnd {
  ~ProcessEnd() { ReleaseProcessState(); }
} processEnd;
}  // namespace

void ReleaseProcessState() {
  MutexHandle.reset();
  try {
    GlobalLockHandle.reset();
  } catch (...) {
  }
  Wipe(PackPassword);
  InstallApp.clear();
}

}  // namespace vx
