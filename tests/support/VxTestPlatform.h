// The platform for tests: the POSIX platform with the fault platform's
// injected failures, answering as the test tells it where it sets an answer
// (file versions, machine and user names, special folders, deletes that fail,
// a Stat that throws). Named mutexes live inside this process, so tests never
// collide with other processes; sleeps are recorded instead of slept; the lock
// of a file can stay taken for a number of attempts.
// Header-only: it derives from the product's fault platform, which the tests
// that use it link through their own area's library.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/VxError.h"
#include "platform/VxFaultPlatform.h"

namespace vxtest {

class TestPlatform : public vx::TVxFaultPlatform {
 public:
  // ---- answers; an unset one is the real platform's ----
  std::map<std::string, std::string> versions;  // file -> its version resource text
  std::optional<std::string> machineName, loginName;
  std::optional<std::string> windowsFolder, systemFolder, localAppData, commonAppData;
  std::map<int, std::string> shellFolders;  // special folder number -> folder

  // ---- failures ----
  bool statThrows = false;             // Stat raises (a disk that went away)
  bool deleteAlwaysFails = false;      // DeleteFile fails
  bool deleteRefusesReadOnly = false;  // DeleteFile refuses read-only files, as Windows does
  bool mutexFails = false;             // MakeMutex cannot create a mutex
  int lockFreeAfter = -1;  // TryLockFile fails this many times, then works; -1: always works

  // ---- records ----
  std::set<std::string> heldMutexes;               // mutexes held now
  int lockAttempts = 0;                            // TryLockFile calls
  std::vector<int> sleeps;                         // every Sleep, in milliseconds
  std::optional<std::vector<std::string>> opened;  // when set: OpenDocument records, opens nothing

  std::string FileVersion(const std::string& path) override {
    auto it = versions.find(path);
    return it != versions.end() ? it->second : TVxFaultPlatform::FileVersion(path);
  }
  std::string MachineName() override {
    return machineName.value_or(TVxFaultPlatform::MachineName());
  }
  std::string LoginName() override { return loginName.value_or(TVxFaultPlatform::LoginName()); }
  std::string WindowsFolder() override {
    return windowsFolder.value_or(TVxFaultPlatform::WindowsFolder());
  }
  std::string SystemFolder() override {
    return systemFolder.value_or(TVxFaultPlatform::SystemFolder());
  }
  std::string LocalAppDataFolder() override {
    return localAppData.value_or(TVxFaultPlatform::LocalAppDataFolder());
  }
  std::string CommonAppDataFolder() override {
    return commonAppData.value_or(TVxFaultPlatform::CommonAppDataFolder());
  }
  std::string ShellFolder(int n) override {
    auto it = shellFolders.find(n);
    return it != shellFolders.end() ? it->second : TVxFaultPlatform::ShellFolder(n);
  }

  bool OpenDocument(const std::string& target) override {
    if (!opened) return TVxFaultPlatform::OpenDocument(target);
    opened->push_back(target);
    return true;
  }

  vx::FileAttrs Stat(const std::string& path) override {
    if (statThrows) vx::Raise("disco no disponible");
    return TVxFaultPlatform::Stat(path);
  }
  bool DeleteFile(const std::string& path) override {
    if (deleteAlwaysFails || (deleteRefusesReadOnly && Stat(path).readOnly)) return false;
    return TVxFaultPlatform::DeleteFile(path);
  }
  std::unique_ptr<vx::IVxHandle> MakeMutex(const std::string& name, bool& exists) override {
    exists = heldMutexes.count(name) > 0;
    if (exists || mutexFails) return nullptr;
    heldMutexes.insert(name);
    return std::make_unique<Held>(this, name);
  }
  std::unique_ptr<vx::IVxHandle> TryLockFile(const std::string& path) override {
    ++lockAttempts;
    if (lockFreeAfter >= 0 && lockAttempts <= lockFreeAfter) return nullptr;
    return TVxFaultPlatform::TryLockFile(path);
  }
  void Sleep(int ms) override { sleeps.push_back(ms); }

 private:
  struct Held : vx::IVxHandle {
    Held(TestPlatform* p, std::string n) : owner(p), name(std::move(n)) {}
    ~Held() override { owner->heldMutexes.erase(name); }
    TestPlatform* owner;
    std::string name;
  };
};

}  // namespace vxtest
