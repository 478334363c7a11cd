// Test fixture of the engine tests: a recording form, an engine whose pack
// search and application are scripted by each test, and a prepared run.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/uVxFileMaster.h"
#include "startup_fixture.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vxtest {

class FakeForm : public vx::TSetupFormCommInterface {
 public:
  std::vector<std::string> calls;  // "status:x", "action:x", "mode:2", "cancel:0", ...
  std::map<int, std::string> responses;
  bool questionPending = false;  // the question page was shown and not answered yet
  void SetProcessMaster(vx::TProcessMasterCommInterface*) override {}
  void ShowStatus(const std::string& t) override { calls.push_back("status:" + t); }
  void ShowDetail(const std::string& t) override { calls.push_back("detail:" + t); }
  void ShowAction(const std::string& t, int k) override {
    calls.push_back("action:" + t + "#" + std::to_string(k));
  }
  void SetProgress(int) override {}
  void SetMode(int m) override {
    calls.push_back("mode:" + std::to_string(m));
    if (m == vx::pmQuestion) questionPending = true;
  }
  void GetResponse(int m, std::string& a) override { a = responses[m]; }
  void SetTitle(const std::string& t) override { calls.push_back("title:" + t); }
  void EnableCancel(bool e) override { calls.push_back(std::string("cancel:") + (e ? "1" : "0")); }
  void ShowAppsDetail(const std::vector<std::string>*) override {}
  bool Has(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};

// The engine with scripted pack search, application and extraction.
class TestEngine : public vx::TVxProcessMaster {
 public:
  std::function<void(TestEngine&, bool)> onFindPack;  // none: the engine's own
  std::function<void(TestEngine&)> onUpdatePack;      // none: the engine's own
  std::function<bool(TestEngine&, vx::TVxVersionNode*)> onExtract;
  // The update site's answer to the search for newer versions; by default it
  // knows nothing newer. None: the engine's own (the HTTP master).
  std::function<int(TestEngine&, vx::TVxVersionNode*)> onQueryNew =
      [](TestEngine&, vx::TVxVersionNode*) { return -1; };
  // The update site's answer to where one version's pack lies. None: the
  // engine's own (the HTTP master).
  std::function<int(TestEngine&, vx::TVxVersionNode*)> onQueryLocation;
  std::vector<std::string> findCalls;

  void FindPack(bool searchNew) override {
    findCalls.push_back(searchNew ? "new" : "chain");
    if (onFindPack)
      onFindPack(*this, searchNew);
    else
      TVxProcessMaster::FindPack(searchNew);
  }
  void UpdatePack() override {
    if (onUpdatePack)
      onUpdatePack(*this);
    else
      TVxProcessMaster::UpdatePack();
  }
  bool ExtractFiles(vx::TVxVersionNode* node, const std::string& mask) override {
    return onExtract ? onExtract(*this, node) : TVxProcessMaster::ExtractFiles(node, mask);
  }
  int QueryNewVersion(vx::TVxVersionNode* node) override {
    return onQueryNew ? onQueryNew(*this, node) : TVxProcessMaster::QueryNewVersion(node);
  }
  int QueryPackLocation(vx::TVxVersionNode* node) override {
    return onQueryLocation ? onQueryLocation(*this, node)
                           : TVxProcessMaster::QueryPackLocation(node);
  }

  void Fail(const std::string& text) {
    SetVariable("LastText", text);
    FError = true;
  }
  void Cancel() { FCancelled = true; }
  // A pack's information: version, required version, optional self-update.
  vx::TVxVersionNode* Load(const std::string& version, const std::string& required,
                           const std::string& autoUpdate = "",
                           const std::string& setupNeeded = "") {
    auto* node = new vx::TVxVersionNode();
    node->Version = version;
    node->RequiresVersion = required;
    node->Loaded = true;
    node->AutoUpdateCommand = autoUpdate;
    node->UpdateVersionRequired = setupNeeded;
    VersionMaster()->AddVersionNode(node);
    if (!required.empty()) VersionMaster()->AddPendingVersion(required, false);
    return VersionMaster()->GetVersionNode(version);
  }
  // Applies the next pack of the chain.
  void ApplyNext() {
    vx::TVxVersionNode* node = VersionMaster()->FindFirstNodeUpdateAplicado(false);
    if (node) node->Applied = true;
  }
  vx::TVxVersionNode* Node(const std::string& version) {
    return VersionMaster()->GetVersionNode(version);
  }
  std::string V(const std::string& name) { return ValidatorMaster()->GetVariable(name, true); }
};

// A fresh folder where the engine keeps working folders of packs (the only
// place where it deletes them).
inline std::string MakeExtractDir(const std::string& hint) {
  static int counter = 0;
  const std::string dir =
      vx::TVxFileMaster::ExtractBaseFolder() + hint + std::to_string(++counter) + "/";
  WriteFile(dir + ".keep", "");
  return dir;
}

// An engine ready to run, with its form and application, logging into root.
// The update site is the default search (it knows nothing newer); question
// pages are answered from answers, then cancelled.
struct EngineRun {
  TestPlatform platform;
  vx::TVxPlatformScope scope{&platform};
  ScriptedPresenter presenter;
  std::string root = MakeTempDir("run");
  FakeApp app;
  FakeForm form;
  TestEngine engine;
  std::vector<std::string> answers;
  size_t answered = 0;

  EngineRun(const std::string& serverVer = "05.10", const std::string& clientVer = "05.10") {
    vx::SetMessagePresenter(&presenter);
    platform.machineName = "equipo1";
    app.exe = root + "setup";
    app.params = {app.exe};
    auto v = std::make_unique<vx::TVxValidatorMaster>(&app);
    v->SetVariable("ExePath", root);
    v->SetVariable("ExeName", "setup");
    v->SetVariable("ServerVer", serverVer);
    v->SetVariable("ClientVer", clientVer);
    v->SetVariable("exefile", root + "server/prog");
    v->SetVariable("APLICACION", "Nóminas");
    v->SetVariable("updatepath", root + "packs/");
    v->SetVariable("SetupAppVersion", "1.0.0.0");
    v->SetVariable("StartupParams", "\"05.10\"");
    v->SetVariable("Connection", "[INTERNET]");
    v->SetVariable("appcode", "NM");
    engine.SetMyApplication(&app);
    engine.SetValidatorMaster(std::move(v));
    engine.SetSetupFormComm(&form);
    app.onPump = [this] {
      if (!form.questionPending) return;
      form.questionPending = false;
      if (answered < answers.size()) {
        form.responses[vx::pmQuestion] = answers[answered++];
        engine.UserNext(true);
      } else {
        engine.UserCancel(true);
      }
    };
  }
  ~EngineRun() { vx::SetMessagePresenter(nullptr); }
  std::string LogPath() const { return root + "setup_equipo1.log"; }
  std::string Log() const { return ReadFile(LogPath()); }
};

}  // namespace vxtest
