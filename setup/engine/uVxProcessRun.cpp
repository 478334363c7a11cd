// The update session of the normal working mode: RunProcess, StartProcess,
// the result decision, clean-up of extraction folders and the saved run log.
#include <chrono>
#include <thread>

#include "common/VxError.h"
#include "common/VxMessageBox.h"
#include "common/VxText.h"
#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

// Each call gets its own semFilesList_, which is dropped again whether StartProcess returns or
// raises; FRunning rejects a second call while one runs, and any failure is raised again with
// "RunProcess: " before its text.
int TVxProcessMaster::RunProcess() {
  try {
    if (FRunning) Raise("El proceso ya se ha iniciado.");
    FRunning = true;
    semFilesList_ = std::make_unique<TVxSemFilesList>();
    const int result = StartProcess();
    semFilesList_.reset();
    FRunning = false;
    return result;
  } catch (...) {
    semFilesList_.reset();
    FRunning = false;
    Raise("RunProcess: " + ErrorText(std::current_exception()));
  }
}

// The collaborators are checked in this order and the first one missing raises; StartProcess calls
// this inside its try, so even that failure saves a log with rcError.
void TVxProcessMaster::CheckCollaborators() const {
  if (!FFileMaster) Raise("FileMaster no disponible.");
  if (!FVersionMaster) Raise("VersionMaster no disponible.");
  if (!FValidatorMaster) Raise("ValidatorMaster no disponible.");
  if (!FMyApplication) Raise("MyApplication no disponible.");
  if (!FHTTPMaster) Raise("HTTPMaster no disponible.");
  if (!FFTPMaster) Raise("FTPMaster no disponible.");
  if (!FSetupForm) Raise("SetupForm no disponible.");
}

// While this method runs, TBoxesLogged writes every message box and its answer to the run log and
// puts the previous observer back on return. Each pass of the loop either looks for the next pack
// or applies the one found, until a cancel, an error, a required self-update or a complete update
// stops it.
int TVxProcessMaster::StartProcess() {
  // The log exists from the first step, so that every run leaves one.
  if (!FLog) FLog = std::make_unique<TVxRunLog>();
  const TBoxesLogged boxes(
      [this](const MBoxSpec& box, const std::string& answer) { LogMessageBox(box, answer); });
  // Starting at rcError means the exception path cleans up unless DecideOutcome had already chosen
  // rcSelfUpdate.
  int result = rcError;
  try {
    CheckCollaborators();
    FError = false;
    FCopyToUpdatePacks = false;
    // An update that an earlier run left half done is settled first: nothing
    // else runs on an installation that may be half updated.
    if (RecoverInterruptedUpdate() < 0) FError = true;
    ShowAction("Comprobando configuración", akProcess);
    FVersionMaster->AddPendingVersion(Var(kVarServerVer), false);
    FVersionMaster->AddPendingVersion(Var(kVarClientVer), true);
    if (!FError && IsSameVersion()) FindPack(true);
    while (!FCancelled && !FError && !FVersionMaster->IsAutoUpdateRequired() &&
           !FVersionMaster->IsCompleteUpdate()) {
      if (!FVersionMaster->IsCompletePack())
        FindPack(false);
      else
        UpdatePack();
      // Pumping messages between passes lets the window repaint and lets a press of Cancel set
      // FCancelled before the next pass.
      FMyApplication->ProcessMessages();
    }
    result = DecideOutcome();
    LogFinalText();
  } catch (...) {
    // A failed run still cleans up and leaves its log, then reports the error.
    const std::string message = "StartProcess: " + ErrorText(std::current_exception());
    Log("EXC", message);
    // A run that chose self-update skips CleanUp, here and below; result is rcSelfUpdate in this
    // path only when LogFinalText raised after DecideOutcome.
    if (result != rcSelfUpdate) CleanUp();
    SaveLog(rcError);
    Raise(message);
  }
  if (result != rcSelfUpdate) CleanUp();
  SaveLog(result);
  return result;
}

// The checks run in a fixed order: error beats cancel, cancel beats self-update, then current,
// then updated. finish writes lblMsgFin and LastText and passes the code through.
// CommandToRunOnExit is set to the quoted exe for cancel, current and updated, never for error or
// self-update.
int TVxProcessMaster::DecideOutcome() {
  const std::string quotedExe = "\"" + Var(kVarExeFile) + "\"";
  auto finish = [&](int result, const std::string& msgFin, const std::string& lastText) {
    SetVariable(kVarLblMsgFin, msgFin);
    SetVariable(kVarLastText, lastText);
    return result;
  };
  if (FError)
    return finish(rcError, "Se ha producido un error durante el proceso.",
                  BuildFinalText(TFinalText::Error));
  if (FCancelled) {
    SetVariable(kVarCommandToRunOnExit, quotedExe);
    return finish(rcCancelled, "El proceso ha sido cancelado por el usuario.",
                  BuildFinalText(TFinalText::Cancelled));
  }
  if (FVersionMaster->IsAutoUpdateRequired()) {
    const std::string msgFin =
        "El programa de actualización necesita actualizarse a si mismo antes de continuar.";
    if (PrepareSelfUpdate())
      return finish(rcSelfUpdate, msgFin,
                    "Cuando dicha actualización termine, se volverá a iniciar el programa de "
                    "actualización.");
    const std::string again = "\rVuelva a iniciar el programa " + Var(kVarAplicacion) +
                              ", y se volverá a iniciar este programa de actualización.";
    // A failed preparation counts as a cancel only when the user cancelled during it; any other
    // failure is an error.
    if (FCancelled)
      return finish(rcCancelled, msgFin,
                    "Sin embargo, ha cancelado el proceso mientras se preparaba dicha "
                    "actualización." +
                        again);
    return finish(
        rcError, msgFin,
        "Sin embargo, ha ocurrido un error mientras se preparaba dicha actualización." + again);
  }
  if (IsSameVersion()) {
    SetVariable(kVarCommandToRunOnExit, quotedExe);
    // LastText() is read as an argument before finish overwrites it, so lblMsgFin takes the text
    // the run left and LastText takes the final text.
    return finish(rcCurrent, LastText(), BuildFinalText(TFinalText::Current));
  }
  std::string text = BuildFinalText(TFinalText::Updated);
  if (FRebootRequired)
    text +=
        "\r\rEs necesario reiniciar el sistema para terminar la actualización.\rCierre todos "
        "los programas abiertos, y luego pulse el botón \"Finalizar\".";
  SetVariable(kVarCommandToRunOnExit, quotedExe);
  return finish(FRebootRequired ? rcUpdatedReboot : rcUpdated,
                "El programa de actualización ha terminado de actualizar el programa.", text);
}

void TVxProcessMaster::Warn(const std::string& text) {
  std::string answer;
  try {
    // A failure to show the box is swallowed, so neither clean-up nor log saving can fail because
    // of a warning.
    mBox(FMyApplication ? FMyApplication->MainWindow() : nullptr, text, "AC", answer, "", "V");
  } catch (...) {
    // A warning that cannot be shown changes nothing.
  }
}

void TVxProcessMaster::CleanUp() {
  if (!FVersionMaster) return;
  CleanUpWith([this] { DeleteTemporaryFiles(nullptr); });
}

// Cancel is disabled and FCancelled cleared while files are deleted, so an earlier cancel cannot
// stop the deletion; the flag is restored in both paths so the run keeps its answer. A failure
// only warns and returns false.
bool TVxProcessMaster::CleanUpWith(const std::function<void()>& deleteFiles) {
  const bool cancelled = FCancelled;
  try {
    if (FSetupForm) FSetupForm->EnableCancel(false);
    FCancelled = false;
    deleteFiles();
    FCancelled = cancelled;
    if (FSetupForm) FSetupForm->EnableCancel(true);
    return true;
  } catch (...) {
    FCancelled = cancelled;
    if (FSetupForm) FSetupForm->EnableCancel(true);
    Warn("No se han podido borrar todos los ficheros temporales.\rError: " +
         ErrorText(std::current_exception()) +
         "\rEste no es un error grave, pero deberá vaciar la carpeta temporal del sistema "
         "manualmente.\rTambién puede utilizar la Herramienta de limpieza de Windows.");
    return false;
  }
}

// The three answer flags are reset first, then set only by the window's handlers or by a
// terminating application; true only for Next.
bool TVxProcessMaster::WaitForNextOrCancel() {
  FUserNext = false;
  FCancelled = false;
  unanswered_ = false;
  unansweredWhy_.clear();
  auto waiting = [&] { return !FUserNext && !FCancelled && !unanswered_; };
  while (waiting()) {
    FMyApplication->ProcessMessages();
    // A closing application is a cancel: nobody is left to answer.
    if (FMyApplication->Terminated()) FCancelled = true;
    // The sleep is skipped once an answer has arrived, so the answer is not delayed by 10 ms.
    if (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return FUserNext && !FCancelled && !unanswered_;
}

std::string TVxProcessMaster::LogFileName() {
  std::string base;
  try {
    base = Var(kVarExePath) + Var(kVarExeName);
  } catch (...) {
    // When the variables cannot be read, the application's executable name, or else the
    // platform's, is the base.
    base = Trim(FMyApplication ? FMyApplication->ExeName() : Platform().ExecutablePath());
  }
  return RunLogPath(base);
}

// The "FIN" record with the result is the last line; FLog is released whether or not saving
// worked, so the next StartProcess begins a new log.
void TVxProcessMaster::SaveLog(int result) {
  if (!FLog) return;
  try {
    FLog->Add("FIN", "Result: " + std::to_string(result));
    const std::string path = LogFileName();
    KeepPreviousLog(path);
    FLog->SaveToFile(path);
  } catch (...) {
    Warn("No se han podido guardar el fichero de LOG.\rError: " +
         ErrorText(std::current_exception()) +
         "\rEste no es un error grave, y no afecta en nada al resultado del proceso.");
  }
  FLog.reset();
}

}  // namespace vx
