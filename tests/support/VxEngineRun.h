// The engine on a bench, for the start-up and engine tests: an engine whose
// pack search, application and site queries each test may script, a prepared
// run with its platform, application, form and message boxes, a run over an
// installed program with the company's pack password, and resetting the
// program-wide state between tests.
// Header-only: it derives from the product's engine, which the tests that use
// it link through their own area's library.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "startup/uGlobals.h"
#include "support/VxFakeApp.h"
#include "support/VxInstallation.h"
#include "support/VxRecordingForm.h"
#include "support/VxSandbox.h"
#include "support/VxScriptedPresenter.h"
#include "support/VxTestPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace vxtest {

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
  RecordingForm form;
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

// The program at serverVer/clientVer (WriteInstalledProgram) with the
// engine's folder variables pointing at it and the company's pack password.
// The engine's own query of the update site runs (no stand-in answers it).
struct InstalledRun : EngineRun {
  std::string server = root + "server/";
  std::string client = root + "client/";

  InstalledRun(const std::string& serverVer, const std::string& clientVer,
               const std::string& password)
      : EngineRun(serverVer, clientVer) {
    engine.onQueryNew = nullptr;
    vx::TVxValidatorMaster& v = *engine.ValidatorMaster();
    v.SetVariable("ServerDir", server);
    v.SetVariable("ClientDir", client);
    v.SetVariable("verfile", server + "version.txt");
    v.SetVariable("semfile", server + "prog.lock");
    v.SetVariable("updateundopath", client + "UpdateUndo/");
    WriteInstalledProgram(server, client);
    engine.SetSettings({.PackPassword = password});
  }

  // How many times the user was asked where to find the packs.
  int Questions() const {
    int n = 0;
    for (const auto& call : form.calls) n += call == "mode:2";
    return n;
  }
};

}  // namespace vxtest
