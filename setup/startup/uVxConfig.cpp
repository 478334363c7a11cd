// The configuration reader: section [Info] of ExePath + ExeName + ".ini",
// the single-instance mutex and the program's global lock.
#include "startup/uVxConfig.h"

#include "common/VxError.h"
#include "common/VxIniFile.h"
#include "common/VxMessageBox.h"
#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "startup/Setup.h"
#include "startup/uGlobals.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

constexpr const char* kInfo = "Info";

// Reads keys of [Info]: raw, or with variables replaced; paths normalised.
class InfoReader {
 public:
  // Only references are held, so the ini and the validator must outlive the reader.
  InfoReader(const TVxIniFile& ini, TVxValidatorMaster& v) : ini_(ini), v_(v) {}
  // Replaced and Path both read through Raw. Replaced substitutes the variables as they stand at
  // that moment, so the order in which ReadConfiguration sets variables decides what a key can
  // refer to.
  std::string Raw(const std::string& key, bool required, const std::string& def = "") const {
    return TVxValidatorMaster::ReadINIStringValue(ini_, kInfo, required, def, key);
  }
  std::string Replaced(const std::string& key, bool required, const std::string& def = "") const {
    return v_.ReplaceVariables(Raw(key, required, def));
  }
  // Path keys are always required. Trimming after replacement also removes blanks brought in by a
  // substituted value.
  std::string Path(const std::string& key) const {
    return NormalizePath(Trim(Replaced(key, true)));
  }

 private:
  const TVxIniFile& ini_;
  TVxValidatorMaster& v_;
};

// Matching is trimmed and ignores case. Any other text, including a misspelling, selects
// single-program mode: " simple " gives wmSimple, but "Single" gives wmSingleProgram.
TWorkingMode ParseWorkingMode(const std::string& text) {
  const std::string mode = Trim(text);
  if (SameText(mode, "Normal")) return wmNormal;
  if (SameText(mode, "Simple")) return wmSimple;
  return wmSingleProgram;
}

void RequireFile(const std::string& path, const std::string& key) {
  if (!TVxValidatorMaster::ExisteFichero(path))
    Raise("El archivo " + path + " (" + key + ") no existe.");
}

// The code is upper-cased before it is checked and stored, so "abc" becomes "ABC", and the mutex
// name is built from that form.
void ReadAppCode(const InfoReader& info, TVxValidatorMaster& v) {
  const std::string code = UpperAscii(Trim(info.Replaced("appcode", true)));
  if (!TVxValidatorMaster::ValidarAppCode(code))
    Raise("El código de programa (" + code + ") no es válido.");
  v.SetVariable(kVarAppCode, code);
}

void ReadVdfKey(const InfoReader& info, TVxValidatorMaster& v) {
  const std::string key = info.Replaced("vdfkey", true);
  // The empty marker means there is no vdf key, and none of the three variables is set.
  if (key == kEmptyMarker) return;
  v.SetVariable(kVarVdfKey, key);
  v.SetVariable(kVarTablasServerDir,
                TVxValidatorMaster::GetApCodeDir(kVdfTabinsKey, "FileListPath", true));
  v.SetVariable(kVarTablasClientDir, TVxValidatorMaster::GetApCodeDir(kVdfTabinsKey, "VDF", true));
}

// appdb: an MSDE database name, or a database file checked after the
// start-up parameters have been read.
void ReadAppDbAndParams(const InfoReader& info, TVxValidatorMaster& v) {
  // appdb is read raw so that "[MSDE]" is detected before substitution. A file path is replaced
  // only after CheckParamsModoNormal, so it may use the variables set from the start-up
  // parameters.
  const std::string raw = info.Raw("appdb", false);
  // "[MSDE]" may appear anywhere and in any case: "[msde] Gestion" gives the name "Gestion".
  // MsdeDataBase must be set before CheckParamsModoNormal, because it makes parameter 6 the server
  // name and moves the connection type to parameter 7.
  if (ContainsNoCase(raw, "[MSDE]")) {
    const std::string name = Trim(ReplaceAllNoCase(raw, "[MSDE]", ""));
    if (name.empty()) Raise("No se ha indicado el nombre de la base de datos MSDE (appdb).");
    v.SetVariable(kVarMsdeDataBase, name);
    v.SetVariable(kVarAppDb, name);
    CheckParamsModoNormal(&v);
    return;
  }
  CheckParamsModoNormal(&v);
  std::string db;
  // A missing or blank appdb leaves AppDb empty and checks no file.
  if (!Trim(raw).empty()) {
    db = NormalizePath(Trim(v.ReplaceVariables(raw)));
    RequireFile(db, "appdb");
  }
  v.SetVariable(kVarAppDb, db);
}

// One updater per program code and machine. False: another one runs.
bool TakeInstanceMutex(TVxValidatorMaster& v) {
  // Simple mode sets the code "Simple", so all simple-mode updaters on a machine share one mutex.
  const std::string name = v.GetVariable(kVarAppCode) + kMutexSuffix;
  // Only the raise from MakeMutex, on a creation failure, reaches the catch. The updater then
  // continues with no mutex held.
  try {
    MutexHandle = MakeMutex(name);
    if (!MutexHandle) {
      QuietEndReason = "Ya se está ejecutando otro programa de actualización de " +
                       v.GetVariable(kVarAppCode) + ".";
      return false;
    }
  } catch (...) {
    // The mutex could not be created at all: go on without it.
  }
  return true;
}

std::string ChooseWorkFolder(TVxValidatorMaster& v, void* owner, const std::string& configured,
                             const std::string& def, const std::string& prompt, const char* key) {
  const std::string folder = v.SelectWorkFolder(configured, def, owner, prompt);
  // An empty result from the selection raises, naming the key in the message.
  if (folder.empty()) Raise("No se ha podido obtener la carpeta " + std::string(key) + ".");
  return folder;
}

// The program's lock file, held while the update runs. Any answer other than
// "Aceptar" ("A") at the box means Cancel: the updater ends quietly.
bool TakeGlobalLock(TVxValidatorMaster& v, void* owner, const std::string& path) {
  // The first five tries are silent; the box appears only after they all fail.
  if (LockSemaphoreFile(path)) return true;
  const std::string label = v.GetVariable(kVarAppEmp) + " " + v.GetVariable(kVarAppNom);
  const std::string text =
      "No se puede bloquear el acceso, el programa \"" + label +
      "\", que se va a actualizar está en ejecución.\rPor favor, cierre el programa y pulse en "
      "\"Aceptar\", o pulse \"Cancelar\" para cerrar este programa de actualización.";
  for (;;) {
    std::string answer;
    mBox(owner, text, "ACC", answer, "", "E");
    // Only the exact answer "A" goes on. Each further failed five-try lock shows the box again, so
    // the loop ends only with the lock taken or a Cancel.
    if (answer != "A") {
      QuietEndReason = "Se ha respondido \"Cancelar\" a la petición de cerrar el programa \"" +
                       label + "\", que está en ejecución.";
      return false;
    }
    if (LockSemaphoreFile(path)) return true;
  }
}

// Normal mode: packs folder, lock file (with the optional global lock) and undo folder.
bool ReadNormalFolders(const InfoReader& info, TVxValidatorMaster& v, void* owner) {
  v.SetVariable(
      "updatepath",
      ChooseWorkFolder(
          v, owner, info.Path("updatepath"), v.GetVariable(kVarServerDir) + "Update/UpdatePacks/",
          "Por favor, seleccione un directorio para almacenar los archivos (paquetes) de "
          "actualización:",
          "updatepath"));

  std::string sem = Trim(info.Replaced("semfile", true));
  const std::string prefix = kGlobalPrefix;
  // The value must be strictly longer than the prefix: a value that is only the prefix is treated
  // as a plain path, not a global one.
  const bool global = sem.size() > prefix.size() && StartsWithNoCase(sem, prefix);
  if (global) {
    sem = Trim(sem.substr(prefix.size()));
    v.SetVariable(kVarIsGlobal, "-1");
  }
  sem = NormalizePath(sem);
  // The file must exist before any lock is attempted, so a missing file raises instead of
  // prompting the user.
  RequireFile(sem, "semfile");
  v.SetVariable(kVarSemFile, sem);
  // On Cancel this returns false after the packs folder was chosen but before the undo folder is
  // asked for.
  if (global && !TakeGlobalLock(v, owner, sem)) return false;

  v.SetVariable(
      "updateundopath",
      ChooseWorkFolder(
          v, owner, info.Path("updateundopath"), v.GetVariable(kVarClientDir) + "UpdateUndo/",
          "Por favor, seleccione un directorio para almacenar las copias de seguridad de "
          "los archivos que se actualizarán. Se utilizarán para deshacer una "
          "actualización, en el caso de \"Error al aplicar la actualización\" o de "
          "\"Cancelar actualización\":",
          "updateundopath"));
  return true;
}

// Simple modes: fixed work folders beside the program.
void MakeSimpleFolders(TVxValidatorMaster& v) {
  const std::string exePath = v.GetVariable(kVarExePath);
  const std::string work = exePath + "Working/";
  if (!TVxValidatorMaster::EnsureFolder(work))
    Raise("No se ha podido crear la carpeta " + work + ".");
  v.SetVariable(kVarUpdatePath, work);
  std::string undo = exePath + "UpdateUndo/";
  // Only the undo folder falls back to the temporary folder; a work folder that cannot be created
  // raises at once.
  if (!TVxValidatorMaster::EnsureFolder(undo)) {
    undo = TVxValidatorMaster::PonerBarra(TVxValidatorMaster::GetTempFolder()) + "UpdateUndo/";
    if (!TVxValidatorMaster::EnsureFolder(undo))
      Raise("No se ha podido crear la carpeta " + undo + ".");
  }
  v.SetVariable(kVarUpdateUndoPath, undo);
}

bool ReadConfiguration(IVxApplication* app, TVxValidatorMaster& v) {
  void* owner = app ? app->MainWindow() : nullptr;
  const std::string path = v.GetVariable(kVarExePath) + v.GetVariable(kVarExeName) + ".ini";
  // A file without an [Info] section raises, naming its path.
  const TVxIniFile ini = TVxIniFile::FromFile(path);
  if (!ini.SectionExists(kInfo))
    Raise("No existe la sección [Info] en el archivo de configuración " + path + ".");
  const InfoReader info(ini, v);

  // usessl is read without substitution and defaults to "True"; workingmode is substituted and
  // defaults to "Normal".
  UseSSL = TVxValidatorMaster::BooleanString(info.Raw("usessl", false, "True"));
  v.SetVariable(kVarUsePacks, info.Raw("usepacks", false, "False"));
  WorkingMode = ParseWorkingMode(info.Replaced("workingmode", false, "Normal"));

  std::string programExeName;  // single-program mode: the program started afterwards
  if (WorkingMode == wmNormal) {
    ReadVdfKey(info, v);
    // The start-up parameters are read before exefile and verfile, so those paths can use the
    // variables the parameters set.
    ReadAppDbAndParams(info, v);
    const std::string exe = info.Path("exefile");
    RequireFile(exe, "exefile");
    v.SetVariable(kVarExeFile, exe);
    ReadAppCode(info, v);
    v.SetVariable(kVarAppNom, info.Replaced("appnom", true));
    v.SetVariable(kVarVerFile, info.Path("verfile"));
  } else if (WorkingMode == wmSingleProgram) {
    IVxApplication* a = v.Application();
    // The first parameter counts only if it is "[CLOSE]", in any case and with blanks trimmed.
    CloseAfterUpdate = a && a->Params().size() > 1 && UpperAscii(Trim(a->Params()[1])) == "[CLOSE]";
    v.SetVariable(kVarAppNom, info.Replaced("appnom", true));
    ReadAppCode(info, v);
    programExeName = info.Raw("ExeName", false);
  } else {
    v.SetVariable(kVarAppNom, "");
    v.SetVariable(kVarAppCode, "Simple");
  }

  // Every mode has set AppCode before this point, and the mutex name is built from it. A quiet end
  // skips the remaining keys.
  if (!TakeInstanceMutex(v)) return false;

  v.SetVariable(kVarAppEmp, info.Replaced("appemp", true));
  v.SetVariable(kVarWebPageName, info.Replaced("webpagename", false));
  v.SetVariable(kVarWebPageUrl, info.Replaced("webpageurl", false));

  // The normal mode stops here, so installapp and the program sections are read only in the simple
  // modes.
  if (WorkingMode == wmNormal) return ReadNormalFolders(info, v, owner);

  InstallApp = Trim(info.Raw("installapp", false));
  MakeSimpleFolders(v);
  // programExeName stays empty in wmSimple.
  LeerSeccionesPrograma(ini, v, programExeName);
  // The zip component check of the simple modes joins with the zip component.
  return true;
}

}  // namespace

bool LeerFicheroINICFG(IVxApplication* app, TVxValidatorMaster* validator) {
  // Anything raised inside carries the "LeerFicheroINICFG: " prefix seen in
  // EVxStartupError::Detail.
  return Named("LeerFicheroINICFG", [&] {
    if (!validator) Raise("ValidatorMaster no disponible.");
    return ReadConfiguration(app, *validator);
  });
}

}  // namespace vx
