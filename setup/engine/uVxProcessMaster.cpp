// TVxProcessMaster: construction, collaborators and the operations of
// TProcessMasterCommInterface (each written to the run log, then forwarded to
// the window).
#include "engine/uVxProcessMaster.h"

#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "common/VxSecret.h"
#include "common/VxText.h"
#include "engine/uVxCommandLine.h"
#include "files/uVxFileMaster.h"
#include "transfer/uVxFTPMaster.h"
#include "transfer/uVxHTTPMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {
// Removes every carriage return without putting anything in its place, so a message that uses "\r"
// as a line break becomes one log record; for example "Hola\rMundo" becomes "HolaMundo".
std::string WithoutCR(const std::string& text) { return ReplaceAll(text, "\r", ""); }
}  // namespace

// The undo journal and the script runner are built in the initializer list, and the runner gets
// this engine as its context. The masters are then created and connected by WireMasters.
// FMyApplication is still null here, so the masters are given a null application until
// SetMyApplication is called.
TVxProcessMaster::TVxProcessMaster()
    : FUndoScript(std::make_unique<TVxUndoScript>()),
      scriptRunner_(std::make_unique<TVxScriptRunner>(*this)) {
  FValidatorMaster = std::make_unique<TVxValidatorMaster>();
  FFileMaster = std::make_unique<TVxFileMaster>();
  FVersionMaster = std::make_unique<TVxVersionMaster>();
  FHTTPMaster = std::make_unique<TVxHTTPMaster>();
  FFTPMaster = std::make_unique<TVxFTPMaster>();
  WireMasters();
}

// The pack password in the settings is wiped when the engine is destroyed, before the string's
// memory is released.
TVxProcessMaster::~TVxProcessMaster() { WipeSecret(settings_.PackPassword); }

// Every master is null-checked because the setters accept a null pointer. The file, version, HTTP
// and FTP masters keep a raw pointer to the validator, so the wiring has to run again whenever the
// validator is replaced.
void TVxProcessMaster::WireMasters() {
  if (FValidatorMaster) FValidatorMaster->SetProcessMaster(this);
  if (FFileMaster) {
    FFileMaster->SetMyApplication(FMyApplication);
    FFileMaster->SetValidatorMaster(FValidatorMaster.get());
    FFileMaster->SetProcessComm(this);
  }
  if (FVersionMaster) FVersionMaster->SetMyValidatorMaster(FValidatorMaster.get());
  if (FHTTPMaster) FHTTPMaster->SetMasters(this, FValidatorMaster.get(), FMyApplication);
  if (FFTPMaster) FFTPMaster->SetMasters(this, FValidatorMaster.get(), FMyApplication);
}

// The precondition for each setter is that no run is active. The error is prefixed with the
// setter's name, for example "SetFileMaster: No se puede redefinir...".
void TVxProcessMaster::RefuseWhileRunning(const char* setter, const std::string& message) const {
  if (FRunning) Raise(std::string(setter) + ": " + message);
}

// A new validator gets each script option variable defined as empty before it is rewired. A null
// validator is accepted; it skips both steps and leaves the other masters holding a null
// validator.
void TVxProcessMaster::SetValidatorMaster(std::unique_ptr<TVxValidatorMaster> validator) {
  RefuseWhileRunning("SetValidatorMaster",
                     "No se puede redefinir ValidatorMaster porque el proceso ya se ha iniciado.");
  FValidatorMaster = std::move(validator);
  if (FValidatorMaster)
    for (const char* option : kScriptOptions) FValidatorMaster->SetVariable(option, "");
  WireMasters();
}

void TVxProcessMaster::SetFileMaster(std::unique_ptr<TVxFileMaster> fileMaster) {
  RefuseWhileRunning("SetFileMaster",
                     "No se puede redefinir FileMaster porque el proceso ya se ha iniciado.");
  FFileMaster = std::move(fileMaster);
}

void TVxProcessMaster::SetVersionMaster(std::unique_ptr<TVxVersionMaster> versionMaster) {
  RefuseWhileRunning("SetVersionMaster",
                     "No se puede redefinir VersionMaster porque el proceso ya se ha iniciado.");
  FVersionMaster = std::move(versionMaster);
}

void TVxProcessMaster::SetHTTPMaster(std::unique_ptr<TVxHTTPMaster> httpMaster) {
  RefuseWhileRunning("SetHTTPMaster",
                     "No se puede redefinir HTTPMaster porque el proceso ya se ha iniciado.");
  FHTTPMaster = std::move(httpMaster);
}

void TVxProcessMaster::SetFTPMaster(std::unique_ptr<TVxFTPMaster> ftpMaster) {
  RefuseWhileRunning("SetFTPMaster",
                     "No se puede redefinir FTPMaster porque el proceso ya se ha iniciado.");
  FFTPMaster = std::move(ftpMaster);
}

// The application is passed to the file, HTTP and FTP masters here. The validator and version
// masters never receive it.
void TVxProcessMaster::SetMyApplication(IVxApplication* app) {
  RefuseWhileRunning(
      "SetMyApplication",
      "No se puede redefinir Application en este momento, porque el proceso ya se ha iniciado.");
  FMyApplication = app;
  if (FFileMaster) FFileMaster->SetMyApplication(app);
  if (FHTTPMaster) FHTTPMaster->SetMyApplication(app);
  if (FFTPMaster) FFTPMaster->SetMyApplication(app);
}

void TVxProcessMaster::SetSetupFormComm(TSetupFormCommInterface* form) {
  RefuseWhileRunning("SetSetupFormComm",
                     "No se puede redefinir Formulario de Operación en este momento, el proceso ya "
                     "se ha iniciado.");
  FSetupForm = form;
}

void TVxProcessMaster::SetVariableListViewer(std::function<void(TVxValidatorMaster&)> viewer) {
  variableListViewer_ = std::move(viewer);
}

// Unlike VarOrEmpty, this raises when there is no validator, and it asks the validator with its
// second argument false.
void TVxProcessMaster::GetVariable(const std::string& name, std::string& value) {
  value = Named("GetVariable", [&] {
    if (!FValidatorMaster) Raise("ValidatorMaster no esta disponible.");
    return FValidatorMaster->GetVariable(name, false);
  });
}

void TVxProcessMaster::SetVariable(const std::string& name, const std::string& value) {
  Named("SetVariable", [&] {
    if (!FValidatorMaster) Raise("ValidatorMaster no esta disponible.");
    FValidatorMaster->SetVariable(name, value);
  });
}

void TVxProcessMaster::ReplaceVariables(const std::string& text, std::string& result) {
  result = Named("ReplaceVariables", [&] {
    if (!FValidatorMaster) Raise("ValidatorMaster no esta disponible.");
    return FValidatorMaster->ReplaceVariables(text);
  });
}

void TVxProcessMaster::SetTextToFixedSizeLabel(const std::string& text, IVxFixedLabel* label,
                                               bool addDots) {
  Named("SetTextToFixedSizeLabel",
        [&] { TVxValidatorMaster::SetTextToFixedSizeLabel(text, label, addDots); });
}

// The script context needs a reference, so a missing validator raises instead of yielding null.
TVxValidatorMaster& TVxProcessMaster::validator() {
  if (!FValidatorMaster) Raise("ValidatorMaster no disponible.");
  return *FValidatorMaster;
}

TVxFileMaster& TVxProcessMaster::fileMaster() {
  if (!FFileMaster) Raise("FileMaster no disponible.");
  return *FFileMaster;
}

// While a pack is being applied, this answers with the flag taken when that pack started. At any
// other time it asks IsServerAtClientVersion again.
bool TVxProcessMaster::UpdatesServerSide() {
  return applyingPack_ ? packUpdatesServer_ : IsServerAtClientVersion();
}

// Goes through GetVariable, so it raises when there is no validator.
std::string TVxProcessMaster::Var(const std::string& name) {
  std::string value;
  GetVariable(name, value);
  return value;
}

// Built on VarOrEmpty, so it works in const code and returns "" when there is no validator or
// kVarLastText was never set.
std::string TVxProcessMaster::LastText() const { return VarOrEmpty(kVarLastText); }

std::string TVxProcessMaster::VarOrEmpty(const std::string& name) const {
  return FValidatorMaster ? FValidatorMaster->GetVariable(name, true) : std::string();
}

// Records are dropped when no run log exists.
void TVxProcessMaster::Log(const char* code, const std::string& text) {
  if (FLog) FLog->Add(code, text);
}

void TVxProcessMaster::UserNext(bool value) {
  Log("USR", "El usuario pulsa \"Siguiente\".");
  ShowStatus("Continuando...");
  FUserNext = value;
}

void TVxProcessMaster::UserCancel(bool value) {
  Log("USR", "El usuario pulsa \"Cancelar\".");
  ShowStatus("Cancelando...");
  FCancelled = value;
}

void TVxProcessMaster::OptionNext(const std::string& option) {
  Log("LOG", "Respuesta dada por la opción " + option + ".");
  FUserNext = true;
}

// The pack search reads unanswered_ right after PreguntarUser returns. FailUnanswered appends
// unansweredWhy_ to LastText on a new line.
void TVxProcessMaster::UserCannotAnswer(const std::string& why) {
  // Nobody pressed anything: no USR record.
  Log("LOG", "Nadie puede responder a la pregunta." + (why.empty() ? "" : " " + why));
  unansweredWhy_ = why;
  unanswered_ = true;
}

std::vector<std::string> TVxProcessMaster::SplitCommandLine(const std::string& text) {
  return vx::SplitCommandLine(text);
}

void TVxProcessMaster::ShowStatus(const std::string& text) {
  // "@" lines are progress that replaces the previous line: never logged.
  if (text.empty() || text[0] != '@') Log("COM", text);
  // The status still reaches the form even when it is not logged.
  if (FSetupForm) FSetupForm->ShowStatus(text);
}

void TVxProcessMaster::ShowDetail(const std::string& text) {
  Log("DET", text);
  if (FSetupForm) FSetupForm->ShowDetail(text);
}

void TVxProcessMaster::ShowAction(const std::string& text, int icon) {
  Log("ACT", text);
  if (FSetupForm) FSetupForm->ShowAction(text, icon);
}

void TVxProcessMaster::SetProgress(int percent) {
  if (FSetupForm) FSetupForm->SetProgress(percent);
}

// Only the question modes, pmEnd and pmCode produce a MOD record; any other mode is only forwarded
// to the form. Carriage returns are removed before the emptiness test, so a lblMsgPre of just "\r"
// logs nothing.
void TVxProcessMaster::SetMode(int mode) {
  std::string message;
  if (mode == pmQuestion || mode == pmQuestionNoChoice)
    message = Var(kVarLblMsgPre);
  else if (mode == pmEnd)
    message = Var(kVarLblMsgFin);
  else if (mode == pmCode)
    message = "Preguntar código de actualización";
  message = WithoutCR(message);
  if (!message.empty()) {
    Log("MOD", message);
    ShowDetail("(Mensaje: " + message + ")");
  }
  if (FSetupForm) FSetupForm->SetMode(mode);
}

void TVxProcessMaster::GetResponse(int mode, std::string& text) {
  // The text is cleared first, so with no form, or when the form gives nothing, the answer is ""
  // and nothing is logged.
  text.clear();
  if (FSetupForm) FSetupForm->GetResponse(mode, text);
  if (!text.empty()) {
    ShowDetail("(Respuesta: " + text + ")");
    Log("RES", text);
  }
}

// The log gets the title without carriage returns, but the form receives the original text with
// its "\r" line breaks. For example, FindPack's "\rEl programa..." is logged without the leading
// CR.
void TVxProcessMaster::SetTitle(const std::string& text) {
  const std::string title = WithoutCR(text);
  if (!title.empty()) {
    Log("TIT", title);
    ShowDetail("{" + title + "}");
  }
  if (FSetupForm) FSetupForm->SetTitle(text);
}

void TVxProcessMaster::ShowVariableList() {
  // Does nothing on a console, where no viewer was set, or when there is no validator.
  if (variableListViewer_ && FValidatorMaster) variableListViewer_(*FValidatorMaster);
}

void TVxProcessMaster::WriteLog(const std::string& text) { Log("LOG", text); }

// LastText separates its lines with "\r". These are turned into "\n" and split, and each non-blank
// line becomes its own LOG record.
void TVxProcessMaster::LogFinalText() {
  const std::string msgFin = WithoutCR(Trim(VarOrEmpty(kVarLblMsgFin)));
  if (!msgFin.empty()) Log("MOD", msgFin);
  for (const std::string& line : SplitLines(ReplaceAll(LastText(), "\r", "\n")))
    if (!Trim(line).empty()) Log("LOG", line);
}

// The label starts as the raw answer, or "ninguna" when the answer is empty. It is replaced by the
// caption of any button whose answer matches; if several match, the last one wins.
void TVxProcessMaster::LogMessageBox(const MBoxSpec& box, const std::string& answer) {
  std::string label = answer.empty() ? std::string("ninguna") : answer;
  const std::vector<std::string> labels = MBoxButtonLabels(box.buttons);
  for (size_t i = 0; i < labels.size(); ++i)
    if (MBoxAnswerOf(box.buttons, static_cast<int>(i)) == answer) label = labels[i];
  // "\r\n" is replaced before a lone "\r", so each line break becomes one space; "A\r\nB" becomes
  // "A B" rather than "A  B".
  const std::string text = ReplaceAll(ReplaceAll(box.text, "\r\n", " "), "\r", " ");
  Log("BOX", box.caption + ": " + text + " (Respuesta: " + label + ")");
}

}  // namespace vx
