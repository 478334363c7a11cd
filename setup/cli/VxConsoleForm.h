// The form interface of setup-cli: actions, status lines and the final text
// on the console, and the question pages answered from the options or on the
// terminal. A question page shown by the engine waits as "pending" until the
// application's ProcessMessages answers it with UserNext or UserCancel, just
// as the window's buttons do (OptionNext when an option gave the answer:
// nobody pressed anything); without a terminal, a question the options do
// not answer (or that comes back after its answer) is reported to the engine
// with UserCannotAnswer: nobody cancelled it.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/VxCliOptions.h"
#include "engine/uVxCommInterface.h"

namespace vx {

class TVxConsole;

class TVxConsoleForm : public TSetupFormCommInterface {
 public:
  TVxConsoleForm(TVxConsole& console, const TVxCliOptions& options);

  // ---- TSetupFormCommInterface ----
  void SetProcessMaster(TProcessMasterCommInterface* engine) override { engine_ = engine; }
  void ShowStatus(const std::string& text) override;
  void ShowDetail(const std::string& text) override;
  void ShowAction(const std::string& text, int kind) override;
  void SetProgress(int) override {}
  void SetMode(int mode) override;
  void GetResponse(int mode, std::string& answer) override;
  void SetTitle(const std::string&) override {}
  void EnableCancel(bool enabled) override { cancelEnabled_ = enabled; }
  void ShowAppsDetail(const std::vector<std::string>* lines) override;

  // Called by the application's message pump: a Ctrl+C cancels the run, a
  // pending question is answered.
  void Pump(bool interrupted);
  int CurrentMode() const { return mode_; }
  // The end page: lblMsgFin and LastText composed as the window shows them.
  static std::string EndText(const std::string& msgFin, const std::string& lastText);

 private:
  enum class TAnswer { ByOption, ByPerson, Cancelled, Nobody };
  std::string Var(const std::string& name);
  // Answers the pending page; why says, for Nobody, what would answer it.
  TAnswer AnswerPending(int mode, std::string& answer, std::string& why);
  // The same page came back after the options answered it once.
  bool Repeated(int mode, const std::string& question) const;
  bool AnswerFromOptions(int mode, const std::string& question, std::string& answer);
  // The option that answers a page of this mode.
  static std::string OptionFor(int mode);
  bool AskQuestion(int mode, std::string& answer);
  void ShowEnd();

  TVxConsole& console_;
  TVxCliOptions options_;
  TProcessMasterCommInterface* engine_ = nullptr;
  int mode_ = pmNone;
  int pending_ = pmNone;
  bool cancelEnabled_ = true;
  std::map<int, std::string> answers_;
  std::set<int> answeredModes_;          // question pages answered from the options
  std::set<std::string> answeredTexts_;  // continue questions answered with --yes
  std::vector<std::string> appsDetail_;
};

}  // namespace vx
