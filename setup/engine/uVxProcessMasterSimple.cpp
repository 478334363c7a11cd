// The update session of the simple working modes.
#include "engine/uVxProcessMasterSimple.h"

#include <algorithm>

#include "common/VxError.h"
#include "common/VxIniFile.h"
#include "common/VxMessageBox.h"
#include "common/VxText.h"
#include "engine/uVxDiskJournal.h"
#include "files/uVxFileMaster.h"
#include "transfer/uVxFTPMaster.h"
#include "transfer/uVxHTTPMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {

namespace {

// Appended to the failure text when a script run ended with an error and the undo that followed it
// also failed.
constexpr const char* kNotUndoneSimple =
    "\rLos cambios que se habian aplicado no se han podido deshacer, es posbile que el programa "
    "no funcione correctamente.\rLlame al servicio técnico.";
// Same warning, used on the path where RunScriptList itself threw.
constexpr const char* kNotUndoneSimpleOnError =
    "\rLos cambios que se habian aplicado no se han podido deshacer, es posbile que la "
    "aplicación no funcione correctamente.\rLlame al servicio técnico.";
// A preset code that the site keeps answering "try again" is not sent for ever.
constexpr int kMaxPresetRetries = 3;

// Whether folder holds a subfolder called name, in any case.
bool HasSubfolderNoCase(const std::string& folder, const std::string& name) {
  // folder is joined straight to the entry name, so it must already end with a separator; the
  // caller passes PonerBarra output.
  for (const std::string& entry : Platform().ListFolder(folder))
    if (SameText(entry, name) && Platform().Stat(folder + entry).isDirectory) return true;
  return false;
}

// A value counts as set only when it is not blank and does not contain the kAppNotFound marker;
// used for ClientDir and VersionFile values.
bool Defined(const std::string& value) {
  return !Trim(value).empty() && value.find(kAppNotFound) == std::string::npos;
}

}  // namespace

// ---- helpers ----------------------------------------------------------------

std::string TVxProcessMasterSimple::RemoveSwitches(const std::string& code, bool& reinstall,
                                                   bool& testMode) {
  // Switches come off in array order, so "/R-" and "/R+" are removed before "/R"; removing "/R"
  // first would leave a stray "-" or "+" in the code. Every switch found sets its flag, and a
  // later entry wins: "AB/R-CD/T" clears reinstall, sets testMode and gives "ABCD", while "X/R-/R"
  // ends with reinstall true. Spaces go last, so " A B " comes back as "AB".
  std::string text = code;
  struct Switch {
    const char* text;
    bool* flag;
    bool value;
  };
  const Switch switches[] = {{"/R-", &reinstall, false}, {"/R+", &reinstall, true},
                             {"/R", &reinstall, true},   {"/T-", &testMode, false},
                             {"/T+", &testMode, true},   {"/T", &testMode, true}};
  for (const Switch& s : switches) {
    const std::string removed = ReplaceAllNoCase(text, s.text, "");
    if (removed != text) *s.flag = s.value;
    text = removed;
  }
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Keeps only major.minor and drops leading zeros: "02.010" gives "2.10". Text after the first dot
// must be all digits, so "2.10.3" yields "" because "10.3" holds a dot, and so does any version
// without a dot.
std::string TVxProcessMasterSimple::SimpleVersionText(const std::string& version) {
  const size_t dot = version.find('.');
  if (dot == std::string::npos) return "";
  auto part = [](const std::string& p) -> std::string {
    if (p.empty() || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return "";
    return std::to_string(std::stoi(p));
  };
  const std::string major = part(version.substr(0, dot));
  const std::string minor = part(version.substr(dot + 1));
  if (major.empty() || minor.empty()) return "";
  return major + "." + minor;
}

// Falls back to "Programa " plus the code when the Name variable is blank, so messages always name
// something.
std::string TVxProcessMasterSimple::ProgramName(const std::string& code) {
  const std::string name = Trim(FValidatorMaster->GetVariable(code + "Name", true));
  return name.empty() ? "Programa " + code : name;
}

// ---- the session --------------------------------------------------------------

int TVxProcessMasterSimple::StartProcess() {
  // The run log is created once and reused by later sessions on the same object.
  if (!FLog) FLog = std::make_unique<TVxRunLog>();
  // boxes holds a callback that passes a message box and its answer to LogMessageBox; it stays in
  // scope until StartProcess returns.
  const TBoxesLogged boxes(
      [this](const MBoxSpec& box, const std::string& answer) { LogMessageBox(box, answer); });
  // Stays -1 only when the run was cancelled; otherwise it ends as 1, rcCurrent or rcError.
  int result = -1;
  try {
    CheckCollaborators();
    SetVariable(kVarLblMsgFin, "");
    SetVariable(kVarLastText, "");
    FError = false;
    ShowAction("Comprobando configuración", akProcess);
    // Reinstall is on unless the typed or preset code carries "/R-"; the local-pack path never
    // changes it.
    bool reinstall = true;
    try {
      // A missing or unreadable setting means packs are downloaded rather than taken from the
      // update folder.
      useLocalPacks_ = BooleanString(FValidatorMaster->GetVariable(kVarUsePacks, true));
    } catch (...) {
      useLocalPacks_ = false;
    }
    // In single-program mode the code to install is forced to the configured app code, which later
    // acts as the preset code.
    if (settings_.SingleProgram) settings_.InstallApp = Trim(Var(kVarAppCode));

    // An update that an earlier run left half done is settled first.
    if (RecoverInterruptedUpdate() >= 0 && ValidateAndGetFileList(reinstall, useLocalPacks_) &&
        (!useLocalPacks_ || GetFileList()) && AnalizarAppVersions(reinstall) && DownloadUpdates()) {
      std::vector<std::string> script;
      // Success needs both a built script and a run that returned exactly 1.
      if (ConstructScript(script) && RunScriptList(script) == 1) result = 1;
    }
    // Every program already current, and nobody here to ask for a reinstall:
    // nothing needed doing.
    if (result != 1 && allCurrentUnanswered_ && !FCancelled) result = rcCurrent;
    // Any other outcome that was not a cancel is reported as rcError; a cancel keeps -1.
    if (result != 1 && result != rcCurrent && !FCancelled) result = rcError;

    // The final label shows either the cancel notice or whatever the last step left in LastText.
    SetVariable(kVarLblMsgFin, FCancelled
                                   ? std::string("El proceso de actualización ha sido cancelado "
                                                 "por el usuario.")
                                   : LastText());
    SetVariable(kVarLastText, "");
    if (result == 1) {
      const std::vector<std::string> detail = AppsDetail();
      // The per-program detail is shown only after a successful run.
      FSetupForm->ShowAppsDetail(&detail);
    }
    LogFinalText();
  } catch (...) {
    // Any exception is logged, the log is saved as an error and the message is raised again with
    // the method name in front.
    const std::string message = "StartProcess: " + ErrorText(std::current_exception());
    Log("EXC", message);
    SaveLog(rcError);
    Raise(message);
  }
  // Clean-up: with Cancel locked, and the cancel request kept for the result.
  const bool cancelled = FCancelled;
  // The undo folder is removed only after a cancel or a success; after a failed run its backups
  // are kept.
  const bool cleaned = CleanUpWith([&] { DeleteSimpleTemporaryFiles(cancelled || result == 1); });
  // The log is saved only when clean-up reports success.
  if (cleaned) SaveLog(result);
  return result;
}

// Builds display lines for each node with a result text: a blank separator line between programs,
// then a bold-marked name line and a tab-marked result line, so two programs give five lines.
std::vector<std::string> TVxProcessMasterSimple::AppsDetail() {
  std::vector<std::string> lines;
  for (int i = 0; i < FVersionMaster->Count(); ++i) {
    const TVxVersionNode* node = FVersionMaster->GetNode(i);
    if (Trim(node->ResultText).empty()) continue;
    if (!lines.empty()) lines.push_back("");
    lines.push_back("@BLACK@* " + ProgramName(node->AppCode));
    lines.push_back("@TAB@" + node->ResultText);
  }
  return lines;
}

// ---- the list of packs ------------------------------------------------------------

bool TVxProcessMasterSimple::ValidateAndGetFileList(bool& reinstall, bool useLocalPacks) {
  // With local packs, a preset code keeps only the programs whose ValidCodes list contains the
  // preset followed by "|"; with no preset every configured program stays.
  return Named("ValidateAndGetFileList", [&] {
    const std::string preset = Trim(settings_.InstallApp);
    if (useLocalPacks) {
      if (!preset.empty()) {
        std::vector<std::string> taking;
        for (const std::string& code : settings_.AppCodes)
          if (FValidatorMaster->GetVariable(code + "ValidCodes", true).find(preset + "|") !=
              std::string::npos)
            taking.push_back(code);
        settings_.AppCodes = taking;
      }
      return true;
    }
    // -3 from the site means "try again", so the loop repeats while that answer comes back and the
    // user has not cancelled.
    int answer = -3;
    bool typed = false;
    // Retries are counted per call, so each session allows kMaxPresetRetries sends of the preset
    // code.
    presetRetries_ = 0;
    while (!FCancelled && answer == -3) {
      std::string code = preset;
      if (preset.empty()) {
        // The first prompt shows no error; later prompts are marked as retries and show the site's
        // last reason.
        code = PreguntarClave(typed);
        typed = true;
        if (code.empty()) return false;  // cancelled, or nobody to type one
      } else if (presetRetries_ > 0) {
        // The preset code is sent again only when the user says so, and not
        // for ever: the site's reason stays in LastText.
        if (presetRetries_ >= kMaxPresetRetries || !PreguntarContinuar(true)) return false;
      }
      // Only sends of a preset code are counted; typed codes can be retried without limit.
      if (!preset.empty()) ++presetRetries_;
      // The member is updated through a local copy because RemoveSwitches takes a bool reference.
      bool test = testMode_;
      const std::string sent = RemoveSwitches(code, reinstall, test);
      testMode_ = test;
      // A new answer replaces the packs of an earlier one.
      FVersionMaster->Clear();
      answer = FHTTPMaster->ValidateAndGetFileList(sent, FVersionMaster.get(), testMode_,
                                                   settings_.UseSSL);
    }
    // Only an answer of 1 counts as validated; any other answer ends the loop and fails.
    return answer == 1 && !FCancelled;
  });
}

// Shows the code page and waits; retry shows LastText as the error. It returns the first non-blank
// answer, or "" when Next was not pressed.
std::string TVxProcessMasterSimple::PreguntarClave(bool retry) {
  return Named("PreguntarClave", [&]() -> std::string {
    if (!FSetupForm) Raise("SetupForm no disponible.");
    if (!FMyApplication) Raise("Application no disponible.");
    if (!FValidatorMaster) Raise("ValidatorMaster no disponible.");
    SetVariable(kVarLblErrCod, retry ? LastText() : std::string());
    SetMode(pmCode);
    for (;;) {
      if (!WaitForNextOrCancel()) {
        // When nobody could answer, the reason is added to LastText so the final message explains
        // why the run stopped.
        if (unanswered_ && !FCancelled)
          SetVariable(kVarLastText, Trim(LastText() + "\r" + unansweredWhy_));
        return "";
      }
      std::string code;
      GetResponse(pmCode, code);
      // Spaces are stripped first, so an answer of only spaces counts as empty and brings up the
      // "must enter a code" box.
      code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
      if (!code.empty()) return code;
      std::string answer;
      mBox(FMyApplication->MainWindow(), "Debe indicar una clave de actualización.", "AC", answer,
           "", "E");
    }
  });
}

// Shows LastText as a question with no choices and returns whether the user pressed Next; retry
// adds the instruction to press Next to try again.
bool TVxProcessMasterSimple::PreguntarContinuar(bool retry) {
  return Named("PreguntarContinuar", [&] {
    if (!FSetupForm) Raise("SetupForm no disponible.");
    if (!FMyApplication) Raise("Application no disponible.");
    if (!FValidatorMaster) Raise("ValidatorMaster no disponible.");
    SetVariable(kVarLblMsgPre,
                LastText() + (retry ? "\r\rSi desea volver a intentar el proceso, pulse en "
                                      "\"Siguiente\"."
                                    : ""));
    SetMode(pmQuestionNoChoice);
    const bool next = WaitForNextOrCancel();
    if (!next && unanswered_ && !FCancelled && !unansweredWhy_.empty())
      SetVariable(kVarLastText, Trim(LastText() + "\r" + unansweredWhy_));
    return next;
  });
}

// Builds nodes from packs already in the update folder, walking the program list from last to
// first. Each pack taken gets a made-up version from its count so the nodes chain: the third gets
// "0.3" requiring "0.2", the hundredth "1.0", and the first requires nothing.
bool TVxProcessMasterSimple::GetFileList() {
  return Named("GetFileList", [&] {
    // This default message stays in LastText when no program names a pack and the method fails.
    SetVariable(kVarLastText, "No se han definido paquetes para actualizar.");
    const std::string folder = PonerBarra(Var(kVarUpdatePath));
    int taken = 0;
    for (auto it = settings_.AppCodes.rbegin(); it != settings_.AppCodes.rend(); ++it) {
      const std::string& code = *it;
      const std::string pack = Trim(FValidatorMaster->GetVariable(code + "Packname", true));
      if (pack.empty()) continue;
      // A negative size means the file could not be found.
      if (TVxValidatorMaster::GetFileSize(folder + pack, nullptr, false) < 0) {
        // A named pack that is not there stops the run: applying the others
        // would leave the programs at versions that were never meant together.
        SetVariable(kVarLastText,
                    "No se encuentra el paquete requerido de " + ProgramName(code) + ".");
        return false;
      }
      ++taken;
      auto node = std::make_unique<TVxVersionNode>();
      node->Version =
          FormatVersion(std::to_string(taken / 100) + "." + std::to_string(taken % 100));
      if (taken > 1)
        node->RequiresVersion = FormatVersion(std::to_string((taken - 1) / 100) + "." +
                                              std::to_string((taken - 1) % 100));
      node->AppCode = code;
      node->PackFileName = pack;
      node->PackFolder = Var(kVarUpdatePath);
      // release() hands the node to FVersionMaster; the unique_ptr no longer deletes it.
      FVersionMaster->AddVersionNode(node.release());
    }
    if (taken == 0) return false;
    SetVariable(kVarLastText, "Lista de paquetes comprobada.");
    return true;
  });
}

// ---- which packs apply ---------------------------------------------------------------

bool TVxProcessMasterSimple::CompareVersions(const std::string& code, const TVxVersionNode& node,
                                             bool reinstall, std::string& text) {
  // Checks run in this order: current version outside min/max, pack outside min/max, pack older
  // than current, pack newer (apply), same version (apply only with reinstall). Example: current
  // 2.1, pack 2.3, range 2.0–3.0 gives apply. Any exception gives false with a general message.
  try {
    const std::string current = Var(code + "CurrentVersion");
    const std::string min = Var(code + "MinVersion");
    const std::string max = Var(code + "MaxVersion");
    const std::string pack = GetVersionFromFileName(node.PackFileName);
    if (VersionMenor(current, min) || VersionMayor(current, max)) {
      text =
          "Este programa de actualización no puede actualizar su versión actual de este "
          "programa " +
          current + ".";
      return false;
    }
    if (VersionMenor(pack, min) || VersionMayor(pack, max)) {
      text = "Este programa de actualización no puede actualizar el programa a la versión " + pack +
             ".";
      return false;
    }
    if (VersionMenor(pack, current)) {
      text = "La actualización a la versión " + pack +
             " no se aplica porque ya dispone de una versión superior " + current + ".";
      return false;
    }
    if (!VersionIgual(pack, current)) {
      text =
          "Se ha actualizado el programa de la versión " + current + " a la versión " + pack + ".";
      return true;
    }
    if (reinstall) {
      text = "Se ha actualizado el programa a la versión " + pack + ".";
      return true;
    }
    text = "No se ha actualizado el programa porque la versión " + current + " ya esta instalada.";
    return false;
  } catch (...) {
    text = "Error al comprobar las versiones.";
    return false;
  }
}

bool TVxProcessMasterSimple::PrepareInstallation(const std::string& code, const std::string& how,
                                                 std::string& text) {
  const size_t open = UpperAscii(how).find("<CODE_");
  const size_t close = open == std::string::npos ? open : how.find('>', open);
  if (open == std::string::npos || close == std::string::npos) {
    text = "Hay datos incorrectos en el archivo de configuración";
    return false;
  }
  const std::string related = how.substr(open + 6, close - open - 6);
  const std::string relatedClient = FValidatorMaster->GetVariable(related + "ClientDir", true);
  if (!Defined(relatedClient)) {
    text = "No se puede instalar. Se requiere que el programa \"" + ProgramName(related) +
           "\" esté instalado previamente.";
    return false;
  }
  const std::string parent = ExtractFilePath(QuitarBarra(NormalizePath(relatedClient)));
  const std::string folder = PonerBarra(parent + NormalizePath(Trim(how.substr(close + 1))));
  SetVariable(code + "ClientDir", folder);
  // The server folder follows the client folder only when the related program uses the same folder
  // for both.
  if (DirectoriosIguales(FValidatorMaster->GetVariable(related + "ServerDir", true), relatedClient))
    SetVariable(code + "ServerDir", folder);
  // Records which installed program the new one was placed beside.
  SetVariable(code + "_RELCODE", related);
  text =
      "El nuevo programa se ha instalado correctamente.\rSe han creado iconos en el Escritorio y "
      "en el Menú de Inicio.";
  return true;
}

// Decides per node whether its pack applies. Loaded and Applied are set to the opposite of that
// decision, so nodes that do not apply are skipped by DownloadUpdates and ConstructScript, and
// only their result text is shown.
bool TVxProcessMasterSimple::AnalizarAppVersions(bool reinstall) {
  return Named("AnalizarAppVersions", [&] {
    for (int i = 0; i < FVersionMaster->Count(); ++i) {
      TVxVersionNode* node = FVersionMaster->GetNode(i);
      const std::string& code = node->AppCode;
      std::string text;
      bool apply = false;
      if (!FValidatorMaster->HasVariable(code + "Code")) {
        text = "El código de programa " + code + " recibido, es desconocido.";
      } else if (!Trim(FValidatorMaster->GetVariable(code + "CurrentVersion", true)).empty()) {
        apply = CompareVersions(code, *node, reinstall, text);
      } else if (const std::string how =
                     Trim(FValidatorMaster->GetVariable(code + "InstallNotFound", true));
                 !how.empty()) {
        apply = PrepareInstallation(code, how, text);
      } else {
        text = "El programa no esta instalado, por lo que no se actualiza.";
      }
      node->Loaded = !apply;
      node->Applied = !apply;
      node->ResultText = text;
      Log("LOG",
          ProgramName(code) + " (" + node->PackFileName + "): " + ReplaceAll(text, "\r", " "));
    }
    // True when every node still to apply has the same version as the one installed, which happens
    // only through reinstall, or when no node applies at all.
    bool allCurrent = true;
    for (int i = 0; i < FVersionMaster->Count() && allCurrent; ++i) {
      const TVxVersionNode* node = FVersionMaster->GetNode(i);
      if (node->Applied) continue;
      allCurrent =
          VersionIgual(FValidatorMaster->GetVariable(node->AppCode + "CurrentVersion", true),
                       GetVersionFromFileName(node->PackFileName));
    }
    // In multi-program mode the user must confirm such a reinstall; pressing Next continues and
    // anything else stops the run.
    if (!settings_.SingleProgram && allCurrent) {
      SetVariable(kVarLastText,
                  "Todos los programas instalados parecen estar ya actualizados.\r\rSi desea "
                  "reinstalar los programas, pulse en \"Siguiente\".");
      const bool next = PreguntarContinuar(false);
      // Lets StartProcess report rcCurrent instead of an error when nobody was there to answer.
      allCurrentUnanswered_ = !next && unanswered_ && !FCancelled;
      return next;
    }
    return true;
  });
}

// ---- download and extraction -----------------------------------------------------

bool TVxProcessMasterSimple::FindPackSimple(TVxVersionNode* node) {
  // Fetches the pack by FTP when the node has FTP data, then extracts every file with the
  // configured pack password. Any exception during extraction counts as a failed extraction; only
  // success marks the node Loaded and Extracted.
  return Named("FindPackSimple", [&] {
    SetVariable(kVarLastText, "");
    SetTitle("\rEl programa de actualización está buscando el archivo de actualización de " +
             ProgramName(node->AppCode) + ".");
    if (node->HasFtpInfo() && !FFTPMaster->GetVersion(node, true, true)) return false;
    if (FCancelled) return false;
    bool extracted = false;
    try {
      fileMaster().SetPackPassword(settings_.PackPassword);
      extracted = fileMaster().ExtractFiles(node, "*", true) == 1;
    } catch (...) {
      extracted = false;
    }
    if (extracted) {
      node->Loaded = true;
      node->Extracted = true;
      return true;
    }
    if (!FCancelled) SetVariable(kVarLastText, "Error al comprobar el archivo de actualización.");
    return false;
  });
}

// Always works on the first node not yet loaded, so a failed pack stays first in line. A pack
// without FTP data cannot be fetched again and stops the run; otherwise the user may press Next to
// try it again.
bool TVxProcessMasterSimple::DownloadUpdates() {
  return Named("DownloadUpdates", [&] {
    TVxVersionNode* node = FVersionMaster->FindFirstNodeNotLoaded();
    while (!FCancelled && node) {
      if (!FindPackSimple(node) && !FCancelled) {
        if (!node->HasFtpInfo() || !PreguntarContinuar(true)) return false;
        continue;  // Next: the same pack again
      }
      node = FVersionMaster->FindFirstNodeNotLoaded();
    }
    // A cancel during downloads fails the step even when every pack was loaded.
    return !FCancelled;
  });
}

// ---- the script of the run ---------------------------------------------------------

bool TVxProcessMasterSimple::LoadScriptLines(const std::string& path,
                                             std::vector<std::string>& list) {
  // A size of -1 means the file is locked and raises; other negative sizes mean it is missing and
  // return false. A file without a Script section raises, and the result is true only when lines
  // were added.
  return Named("LoadScriptLines", [&] {
    const int64_t size = TVxValidatorMaster::GetFileSize(path, nullptr, false);
    if (size == -1) Raise("El fichero Info.ini está siendo utilizado por otro proceso.");
    if (size < 0) return false;
    TVxIniFile ini = TVxIniFile::FromFile(path, kInfoIniLimits);
    if (!ini.SectionExists("Script")) Raise("Sección Script esta vacía.");
    const size_t before = list.size();
    for (std::string& line : ini.TakeSectionLines("Script")) list.push_back(std::move(line));
    return list.size() > before;
  });
}

bool TVxProcessMasterSimple::ConstructScript(std::vector<std::string>& list) {
  return Named("ConstructScript", [&] {
    for (int i = 0; i < FVersionMaster->Count(); ++i) {
      TVxVersionNode* node = FVersionMaster->GetNode(i);
      if (node->Applied) continue;
      const std::string& code = node->AppCode;
      const std::string temp = PonerBarra(node->TempFolder);
      list.push_back("@" + node->Version);
      std::vector<std::string> lines;
      const std::string info = TVxFileMaster::FindFileNoCase(temp, "Info.ini");
      if (info.empty() || !LoadScriptLines(info, lines)) {
        if (HasSubfolderNoCase(temp, "Server"))
          lines.push_back(
              "Copy(serveronly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE> "
              "<NOOVERWRITE>");
        if (HasSubfolderNoCase(temp, "Client"))
          lines.push_back("Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>");
      }
      for (const std::string& line : lines) {
        // Placeholders get the program code in front, so for code AB "<ServerDir>" becomes
        // "<ABServerDir>". The match is a case-insensitive substring, so any "ServerDir" in a line
        // is rewritten.
        std::string l = ReplaceAllNoCase(line, "ServerDir", code + "ServerDir");
        l = ReplaceAllNoCase(l, "ClientDir", code + "ClientDir");
        l = ReplaceAllNoCase(l, "<UpdateTempPath>", temp);
        list.push_back(l);
      }
      std::string version = GetVersionFromFileName(node->PackFileName);
      // Several programs record only major.minor; a single program keeps the full version text.
      if (!settings_.SingleProgram) version = SimpleVersionText(version);
      const std::string versionFile = FValidatorMaster->GetVariable(code + "VersionFile", true);
      if (!version.empty() && Defined(versionFile))
        list.push_back("ModVer=\"" + version + "\" \"\" \"" + versionFile + "\"");
    }
    return true;
  });
}

// Runs the script inside one journal: "@" markers choose the node and its working folder, other
// lines go to the script runner, and the first result other than 1 stops. A failure is undone;
// backups are then emptied unless the undo itself failed.
int TVxProcessMasterSimple::RunScriptList(const std::vector<std::string>& list) {
  try {
    FUndoScript->Clear();
    SetTitle("\rAplicando actualización de programas...");
    ShowAction("Aplicando actualización de programas...", akProcess);
    SetProgress(0);
    ShowStatus("Iniciando...");
    SetMode(pmProgress);
    int result = 1;
    if (list.empty()) {
      SetVariable(kVarLastText, "No hay actualizaciones a aplicar.");
      // An empty list applies nothing and counts as success unless the run was cancelled.
      result = FCancelled ? -1 : 1;
    } else {
      // One journal for every program of the run (its lines name each pack's
      // working folder already).
      if (!FValidatorMaster->HasVariable(kVarUpdateTempPath)) SetVariable(kVarUpdateTempPath, "");
      BeginJournal(kSeveralPrograms);
      // -2 remains when no script line ran, for instance when a marker's version matches no node.
      result = -2;
      TVxVersionNode* node = nullptr;
      for (const std::string& line : list) {
        if (!line.empty() && line[0] == '@') {
          node = FVersionMaster->GetVersionNode(Trim(line.substr(1)));
          if (!node) break;
          SetVariable(kVarUpdateTempPath, PonerBarra(node->TempFolder));
          const std::string title =
              "Aplicando actualización de " + ProgramName(node->AppCode) + "...";
          SetTitle("\r" + title);
          ShowAction(title, akProcess);
          continue;
        }
        if (!node) break;
        result = static_cast<int>(scriptRunner_->DispatchScriptLine(line, node, false));
        if (result != 1) break;
      }
      if (!node && result == -2)
        SetVariable(kVarLastText, "No se ha encontrado el nodo de versión correspondiente.");
      // A cancel overrides any result, so a finished script is still undone if cancel was
      // requested.
      if (FCancelled) result = -1;
      if (result == 1) {
        // The journal is committed only on success; otherwise it stays for the undo.
        CommitJournal();
        SetVariable(kVarLastText, "La actualizaciones necesarias se han aplicado correctamente.");
      }
    }
    if (result != 1) {
      SetVariable(kVarLastText,
                  "La actualización no se ha podido aplicar correctamente.\rError: " + LastText());
      const std::string failure = LastText();
      // When the undo fails, the method returns before emptying undo data, so the backups remain
      // for a later recovery.
      if (!UndoCurrentUpdate()) {
        SetVariable(kVarLastText, failure + kNotUndoneSimple);
        ShowStatus(LastText());
        return result;
      }
      SetVariable(kVarLastText, failure);
      ShowStatus(LastText());
    }
    // The backups go, with Cancel locked meanwhile.
    const bool cancelled = FCancelled;
    // The cancel request is cleared while backups are emptied so that work is not cut short, then
    // restored for the caller.
    FCancelled = false;
    FSetupForm->EnableCancel(false);
    ShowAction("Eliminando los archivos de copia de seguridad...", akDelete);
    SetProgress(0);
    scriptRunner_->EmptyUndoData();
    SetProgress(100);
    ShowStatus(LastText());
    FCancelled = cancelled;
    FSetupForm->EnableCancel(true);
    return result;
  } catch (...) {
    // On an exception the changes are undone if possible, a warning is added when they were not,
    // and the error is raised again with the method name.
    const std::string message = ErrorText(std::current_exception());
    bool undone = false;
    try {
      undone = UndoCurrentUpdate();
    } catch (...) {
      undone = false;
    }
    if (!undone) SetVariable(kVarLastText, LastText() + kNotUndoneSimpleOnError);
    ShowStatus(LastText());
    Raise("RunScript: " + message);
  }
}

// ---- clean-up ---------------------------------------------------------------------------

void TVxProcessMasterSimple::DeleteFolder(const std::string& folder, const std::string& text) {
  // Blank or missing folders are skipped. Everything under the folder is deleted through the "*"
  // mask, with a default action text when none is given.
  try {
    if (Trim(folder).empty() || !ExisteDirectorio(folder)) return;
    ShowAction(text.empty() ? "Eliminando directorio \"" + folder + "\" y todo su contenido" : text,
               akDelete);
    fileMaster().DeleteDirectory(PonerBarra(folder) + "*", true, true, nullptr, true);
  } catch (...) {
    // What cannot be deleted stays; the run's outcome does not change.
  }
}

// Removes each node's working folder, the download folder unless packs were local, and, when
// asked, the undo folder. TempFolder is cleared after each delete, so a second call skips those
// nodes.
void TVxProcessMasterSimple::DeleteSimpleTemporaryFiles(bool deleteUndoFolder) {
  Named("DeleteTemporaryFiles", [&] {
    for (int i = 0; i < FVersionMaster->Count(); ++i) {
      TVxVersionNode* node = FVersionMaster->GetNode(i);
      if (Trim(node->TempFolder).empty()) continue;
      // A recursive delete runs only inside the folder that holds working folders.
      if (!TVxFileMaster::IsInsideExtractBase(PonerBarra(node->TempFolder)))
        Raise("La carpeta temporal (" + PonerBarra(node->TempFolder) + ") no es válida.");
      std::string name;
      try {
        // If the program name cannot be read, the message is shown without it.
        name = ProgramName(node->AppCode);
      } catch (...) {
      }
      DeleteFolder(node->TempFolder, "Eliminado archivos temporales de " + name);
      node->TempFolder.clear();
    }
    // With local packs the update folder is the source of the packs themselves, so it is left in
    // place.
    if (!useLocalPacks_)
      DeleteFolder(Var(kVarUpdatePath), "Eliminando archivos temporales de descarga");
    // The undo folder goes only when no journal still needs its backups (an
    // undo that failed leaves it for the next start).
    const std::string journal = JournalPath();
    if (deleteUndoFolder && (journal.empty() || !Platform().Stat(journal).exists))
      DeleteFolder(Var(kVarUpdateUndoPath),
                   "Eliminando archivos temporales de la acción de deshacer");
  });
}

}  // namespace vx
