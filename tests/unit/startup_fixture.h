// Test fixture of the start-up and engine tests: an application object with
// chosen parameters, a platform whose single-instance mutex lives inside this
// process (tests never collide with other processes), a scripted message-box
// presenter and a sample installation in the sandbox.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/VxMessageBox.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxProcessMaster.h"
#include "platform/VxFaultPlatform.h"
#include "startup/uGlobals.h"
#include "support/VxSandbox.h"

namespace vxtest {

class FakeApp : public vx::IVxApplication {
 public:
  std::vector<std::string> params;
  std::string exe;
  std::string title;
  bool terminated = false;
  std::function<void()> onPump;
  int pumps = 0;
  void ProcessMessages() override {
    ++pumps;
    if (onPump) onPump();
  }
  bool Terminated() const override { return terminated; }
  void Terminate() override { terminated = true; }
  const std::vector<std::string>& Params() const override { return params; }
  std::string ExeName() const override { return exe; }
  void SetTitle(const std::string& t) override { title = t; }
  std::string Title() const override { return title; }
};

// The POSIX platform with an in-process mutex table and a lock-file switch.
class TestPlatform : public vx::TVxFaultPlatform {
 public:
  std::set<std::string> heldMutexes;
  bool mutexFails = false;
  int lockAttempts = 0;
  int lockFreeAfter = -1;  // TryLockFile fails this many times, then works; -1: always works
  std::vector<int> sleeps;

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
  std::optional<std::string> machineName, loginName;  // set: replaces the real name
  std::string MachineName() override {
    return machineName ? *machineName : TVxFaultPlatform::MachineName();
  }
  std::string LoginName() override {
    return loginName ? *loginName : TVxFaultPlatform::LoginName();
  }

 private:
  struct Held : vx::IVxHandle {
    Held(TestPlatform* p, std::string n) : owner(p), name(std::move(n)) {}
    ~Held() override { owner->heldMutexes.erase(name); }
    TestPlatform* owner;
    std::string name;
  };
};

// Answers boxes from a script (then with "C") and records them.
class ScriptedPresenter : public vx::IMessagePresenter {
 public:
  std::vector<std::string> answers;
  std::vector<vx::MBoxSpec> shown;
  std::string Show(const vx::MBoxSpec& box) override {
    shown.push_back(box);
    if (shown.size() <= answers.size()) return answers[shown.size() - 1];
    return "C";
  }
};

// A sample installed program at version 05.10 with the updater beside it.
struct Installation {
  std::string root;    // the updater's folder
  std::string server;  // ServerDir
  std::string client;  // ClientDir
  std::string exe;     // the program
  std::string lock;    // its lock file
  std::string verfile;

  explicit Installation(const std::string& hint = "inst") {
    root = MakeTempDir(hint);
    server = root + "server/";
    client = root + "client/";
    exe = server + "prog";
    lock = server + "prog.lock";
    verfile = server + "version.txt";
    WriteFile(exe, "#!/bin/sh\n");
    WriteFile(lock, "");
    WriteFile(verfile, "05.10\n");
    WriteFile(client + ".keep", "");
    WriteFile(root + "brevant-settings.ini", "[Settings]\nPackPassword=Test-Pack-Pass-0001\n");
  }
  // The normal-mode [Info] keys; tests change or remove some.
  std::map<std::string, std::string> NormalKeys() const {
    return {
        {"vdfkey", "@EMPTY@"},          {"exefile", exe},     {"appcode", "NM"},
        {"appnom", "Nóminas"},          {"verfile", verfile}, {"appemp", "Brevant"},
        {"updatepath", root + "packs"}, {"semfile", lock},    {"updateundopath", root + "undo"}};
  }
  void WriteIni(const std::map<std::string, std::string>& keys,
                const std::string& extra = "") const {
    std::string text = "[Info]\n";
    for (const auto& [k, v] : keys) text += k + "=" + v + "\n";
    WriteFile(root + "setup.ini", text + extra);
  }
  std::vector<std::string> Params(const std::string& serverVer = "05.10",
                                  const std::string& clientVer = "05.10") const {
    return {root + "setup", serverVer, client, "AB-12-34", server, clientVer};
  }
};

// Resets the program-wide state between tests.
inline void ResetGlobals() {
  vx::ProcessMaster.reset();
  vx::ReleaseProcessState();
  vx::AppCodes.clear();
  vx::WorkingMode = vx::wmNormal;
  vx::CloseAfterUpdate = false;
  vx::UseSSL = true;
  vx::MyApplication = nullptr;
}

}  // namespace vxtest
