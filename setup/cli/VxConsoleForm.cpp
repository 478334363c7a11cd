// The form interface of setup-cli.
#include "cli/VxConsoleForm.h"

#include "cli/VxConsole.h"
#include "common/VxError.h"
#include "common/VxText.h"
#include "startup/uVxRunEnd.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

TVxConsoleForm::TVxConsoleForm(TVxConsole& console, const TVxCliOptions& options)
    : console_(console), options_(options) {}

// With no engine set, or when GetVariable throws, the result is an empty string, so question and
// end texts built from variables never fail.
std::string TVxConsoleForm::Var(const std::string& name) {
  std::string value;
  try {
    if (engine_) engine_->GetVariable(name, value);
  } catch (...) {
    value.clear();
  }
  return value;
}

void TVxConsoleForm::ShowStatus(const std::string& text) { console_.Status(text); }

void TVxConsoleForm::ShowDetail(const std::string& text) {
  if (options_.verbose) console_.Line("  " + text);
}

void TVxConsoleForm::ShowAction(const std::string& text, int /*kind*/) {
  console_.Line("[" + text + "]");
}

void TVxConsoleForm::SetMode(int mode) {
  // Only the three question modes are kept as pending, to be answered later by Pump; the end text
  // is printed once, on the change into pmEnd, so a repeated SetMode(pmEnd) prints nothing more.
  if (mode == pmQuestion || mode == pmCode || mode == pmQuestionNoChoice) pending_ = mode;
  if (mode == pmEnd && mode_ != pmEnd) ShowEnd();
  mode_ = mode;
}

void TVxConsoleForm::GetResponse(int mode, std::string& answer) {
  answer.clear();
  // Only pmQuestion and pmCode hand back a stored answer; a continue question and any other mode
  // read as empty.
  if (mode == pmQuestion || mode == pmCode) {
    auto it = answers_.find(mode);
    if (it != answers_.end()) answer = it->second;
  }
}

void TVxConsoleForm::ShowAppsDetail(const std::vector<std::string>* lines) {
  appsDetail_.clear();
  if (!lines) return;
  for (const std::string& line : *lines)
    appsDetail_.push_back(ReplaceAllNoCase(ReplaceAllNoCase(line, "@BLACK@", ""), "@TAB@", "    "));
}

void TVxConsoleForm::Pump(bool interrupted) {
  if (!engine_) return;
  // An interrupt while cancel is disabled, or once the run is already cancelled, is dropped:
  // ProcessMessages has already cleared the flag.
  if (interrupted && cancelEnabled_ && !engine_->IsCancelled()) {
    console_.Line("Cancelación pedida por el usuario.");
    engine_->UserCancel(true);
  }
  if (pending_ == pmNone) return;
  const int mode = pending_;
  // Cleared before answering, so one SetMode yields at most one answer even if the engine calls
  // back into the form meanwhile.
  pending_ = pmNone;
  // The page was cancelled before it could be answered.
  if (engine_->IsCancelled()) return;
  std::string answer, why;
  switch (AnswerPending(mode, answer, why)) {
    case TAnswer::ByOption:
      // Stored before the engine is told, so its GetResponse for this mode finds the answer.
      answers_[mode] = answer;
      engine_->OptionNext(OptionFor(mode));
      break;
    case TAnswer::ByPerson:
      answers_[mode] = answer;
      engine_->UserNext(true);
      break;
    case TAnswer::Cancelled:
      engine_->UserCancel(true);
      break;
    case TAnswer::Nobody:
      engine_->UserCannotAnswer(why);
      break;
  }
}

TVxConsoleForm::TAnswer TVxConsoleForm::AnswerPending(int mode, std::string& answer,
                                                      std::string& why) {
  std::string question = mode == pmCode ? Var(kVarLblErrCod) : Var(kVarLblMsgPre);
  if (mode == pmCode)
    question = Trim(question +
                    "\rPor favor, indique la clave de actualización que le ha sido proporcionada "
                    "por " +
                    Var(kVarEmpresa) + ".");
  console_.Line(Trim(question));
  // Checked before AnswerFromOptions records the page, so a page that comes back is never answered
  // by the same option again: a person is asked on a terminal, otherwise the engine gets Nobody.
  const bool repeated = Repeated(mode, question);
  if (!repeated && AnswerFromOptions(mode, question, answer)) return TAnswer::ByOption;
  if (console_.Interactive())
    return AskQuestion(mode, answer) ? TAnswer::ByPerson : TAnswer::Cancelled;
  if (repeated) {
    // What the page says above the question is why the answer did not serve.
    console_.Line("La respuesta dada no ha servido.");
    return TAnswer::Nobody;
  }
  // For a continue question OptionFor gives "--yes"; the other two modes name the option with its
  // value.
  const std::string option = mode == pmQuestion ? "--source=internet o --source=<carpeta>"
                             : mode == pmCode   ? "--code=<clave>"
                                                : OptionFor(mode);
  why = "Sin terminal nadie puede responder a esta pregunta; indique " + option + ".";
  console_.Line(why);
  return TAnswer::Nobody;
}

std::string TVxConsoleForm::OptionFor(int mode) {
  return mode == pmQuestion ? "--source" : mode == pmCode ? "--code" : "--yes";
}

// An option answers a question page once; the same page coming back means the
// answer did not serve, and is not given again.
bool TVxConsoleForm::Repeated(int mode, const std::string& question) const {
  return mode == pmQuestionNoChoice ? answeredTexts_.count(question) > 0
                                    : answeredModes_.count(mode) > 0;
}

bool TVxConsoleForm::AnswerFromOptions(int mode, const std::string& question, std::string& answer) {
  if (mode == pmQuestion && options_.source) {
    answer = *options_.source;
    // The copy marker goes only before a folder source; "[INTERNET]" is passed as it is even with
    // --copy.
    if (answer != "[INTERNET]" && options_.copy) answer = kCopyMarker + answer;
  } else if (mode == pmCode && options_.code) {
    answer = *options_.code;
  } else if (mode == pmQuestionNoChoice && options_.yes) {
    answer.clear();
  } else {
    return false;
  }
  answeredModes_.insert(mode);
  // For continue questions the text is recorded too, so --yes answers each different continue
  // question once, while pmQuestion and pmCode count as repeated by mode alone.
  if (mode == pmQuestionNoChoice) answeredTexts_.insert(question);
  console_.Line("Respuesta: " + (mode == pmQuestionNoChoice ? std::string("Siguiente") : answer));
  return true;
}

bool TVxConsoleForm::AskQuestion(int mode, std::string& answer) {
  if (mode == pmQuestionNoChoice) {
    const auto reply = console_.Ask("¿Continuar? (s/n) [s]: ");
    // End of input cancels; an empty reply or anything not starting with "n" or "N" continues.
    return reply && !SameText(reply->substr(0, 1), "n");
  }
  if (mode == pmCode) {
    const auto reply = console_.Ask("Clave de actualización (vacío: Cancelar): ");
    if (!reply || reply->empty()) return false;
    // End of input or an empty reply cancels; the code is passed on in upper case.
    answer = UpperAscii(*reply);
    return true;
  }
  const std::string folder = Var(kVarEdtDiscoPre);
  console_.Line("  1) " + Var(kVarChkInternetPre) + "\r  2) " + Var(kVarChkDiscoPre) + " (" +
                folder + ")");
  const auto reply = console_.Ask("Elija 1 o 2, o escriba una carpeta (vacío: Cancelar): ");
  if (!reply || reply->empty()) return false;
  if (*reply == "1") {
    answer = "[INTERNET]";
    return true;
  }
  // "2" takes the folder variable as it is; any other text is read as a folder path and
  // normalized, e.g. a typed path goes through NormalizePath.
  answer = *reply == "2" ? folder : NormalizePath(*reply);
  const auto copy =
      console_.Ask("¿Copiar la actualización/es en la carpeta de actualizaciones (" +
                   Var(kVarUpdatePath) + ")? (s/n) [" + (options_.copy ? "s" : "n") + "]: ");
  // End of input or an empty reply keeps the --copy default; otherwise a reply starting with "n"
  // means no copy.
  const bool doCopy = copy && !copy->empty() ? !SameText(copy->substr(0, 1), "n") : options_.copy;
  if (doCopy) answer = kCopyMarker + answer;
  return true;
}

std::string TVxConsoleForm::EndText(const std::string& msgFin, const std::string& lastText) {
  return EndPanelText(msgFin, lastText);
}

void TVxConsoleForm::ShowEnd() {
  console_.Line(EndText(Var(kVarLblMsgFin), Var(kVarLastText)));
  // The detail follows only when ShowAppsDetail gave at least one line.
  if (appsDetail_.empty()) return;
  console_.Line("Detalle de la actualización:");
  for (const std::string& line : appsDetail_) console_.Line(line);
}

}  // namespace vx
