// Start-up of the update program: program paths, configuration file,
// start-up parameters and the process master of the working mode.
#include "startup/Setup.h"

#include <filesystem>

#include "common/VxError.h"
#include "common/VxSecret.h"
#include "common/VxText.h"
#include "engine/uVxCommInterface.h"
#include "engine/uVxProcessMaster.h"
#include "engine/uVxProcessMasterSimple.h"
#include "engine/uVxRunLog.h"
#include "startup/uGlobals.h"
#include "startup/uVxConfig.h"
#include "startup/uVxSettings.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

// Parameter n as a folder that must exist, with its trailing "/".
std::string ExistingFolderParam(TVxValidatorMaster& v, int n, const std::string& what) {
  const std::string raw = v.ObtenerParametro(n);
  std::string folder = TVxValidatorMaster::PonerBarra(NormalizePath(raw));
  // A folder given relative to where the updater was started.
  if (!folder.empty() && folder[0] != '/')
    folder = std::filesystem::current_path().string() + "/" + folder;
  if (folder.empty() || !TVxValidatorMaster::ExisteDirectorio(folder))
    Raise("El directorio " + what + " (" + raw + ") no existe.");
  return folder;
}

std::string VersionParam(TVxValidatorMaster& v, int n, const std::string& what) {
  const std::string raw = v.ObtenerParametro(n);
  if (!TVxValidatorMaster::VersionValida(raw))
    Raise("La versión " + what + " (" + raw + ") no es válida.");
  return TVxValidatorMaster::FormatVersion(raw);
}

int ParamCount(const TVxValidatorMaster& v) {
  IVxApplication* app = v.Application();
  return app ? static_cast<int>(app->Params().size()) - 1 : 0;
}

}  // namespace

std::string StartupFailureReason(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EVxStartupError& e) {
    return e.Detail();
  } catch (...) {
    return ErrorText(std::current_exception());
  }
}

void CheckParamsModoNormal(TVxValidatorMaster* validator) {
  Named("CheckParamsModoNormal", [&] {
    if (!validator) Raise("ValidatorMaster no disponible.");
    TVxValidatorMaster& v = *validator;
    const std::string serverVer = VersionParam(v, 1, "del servidor");
    v.SetVariable(kVarServerVer, serverVer);
    v.SetVariable(kVarClientDir, ExistingFolderParam(v, 2, "del cliente"));
    v.SetVariable(kVarCodGar, ReplaceAll(v.ObtenerParametro(3), "-", ""));
    v.SetVariable(kVarServerDir, ExistingFolderParam(v, 4, "del servidor"));
    const std::string clientVer = VersionParam(v, 5, "del cliente");
    if (!TVxValidatorMaster::VersionMenorIgual(clientVer, serverVer))
      Raise("La versión del cliente (" + clientVer + ") es mayor que la versión del servidor (" +
            serverVer + ").");
    v.SetVariable(kVarClientVer, clientVer);

    int connectionParam = 6;
    if (!Trim(v.GetVariable(kVarMsdeDataBase, true)).empty()) {
      v.SetVariable(kVarServerName, v.ObtenerParametro(6));
      connectionParam = 7;
    }
    std::string connection;
    if (connectionParam <= ParamCount(v))
      connection = UpperAscii(v.ObtenerParametro(connectionParam));
    if (connection.empty()) connection = "[ASKUSER]";
    if (!TVxValidatorMaster::ConexionValida(connection))
      Raise("El tipo de conexión (" + connection + ") no es válido.");
    v.SetVariable(kVarConnection, connection);
  });
}

namespace {

// The run log of a start-up that failed: the reason, the text the user is
// shown and the result; the previous log is kept as for a run.
void SaveStartupLog(const std::string& base, const std::string& detail) {
  if (base.empty()) return;
  try {
    TVxRunLog log;
    log.Add("EXC", "LoadStartupParams: " + detail);
    log.Add("LOG", kStartupInvalid);
    log.Add("FIN", "Result: " + std::to_string(rcError));
    const std::string path = RunLogPath(base);
    KeepPreviousLog(path);
    log.SaveToFile(path);
  } catch (...) {
    // The failure is reported all the same; only its log is missing.
  }
}

}  // namespace

std::string BuildStartupParams(const std::vector<std::string>& params) {
  std::string all;
  for (size_t i = 1; i < params.size(); ++i) all += "\"" + params[i] + "\" ";
  return Trim(all);
}

bool LoadStartupParams(IVxApplication* app) {
  std::string logBase;  // ExePath + ExeName once known
  // What the engine is given; the pack password is wiped here once handed over.
  TVxEngineSettings settings;
  try {
    InstallApp.clear();
    QuietEndReason.clear();
    AppCodes.clear();
    WorkingMode = wmNormal;
    CloseAfterUpdate = false;
    MyApplication = app;

    auto validator = std::make_unique<TVxValidatorMaster>(app);
    validator->SetVariable(kVarSetupAppName, "Programa de actualización");
    const std::string exePath = validator->GetProgramPath();
    const std::string exeName = validator->GetProgramName();
    logBase = exePath + exeName;
    settings.PackPassword = ReadPackPassword(exePath);

    validator->SetVariable(kVarExeName, exeName);
    validator->SetVariable(kVarExePath, exePath);
    // The updater's own file, with the extension it really has (none on Linux).
    const std::string exeFile = app ? app->ExeName() : Platform().ExecutablePath();
    validator->SetVariable(kVarUpdateExeFile,
                           exePath + TVxValidatorMaster::ExtractFileName(exeFile));

    if (!LeerFicheroINICFG(app, validator.get())) return false;

    validator->SetVariable(kVarEmpresa, validator->GetVariable(kVarAppEmp));
    validator->SetVariable(kVarAplicacion, validator->GetVariable(kVarAppNom));
    validator->SetVariable(kVarSetupAppVersion, TVxValidatorMaster::GetFileVersion(exeFile));
    const std::string title =
        validator->ReplaceVariables("<SetupAppName> de <EMPRESA> <APLICACION>");
    if (app) app->SetTitle(title);
    validator->SetVariable(kVarStartupParams,
                           BuildStartupParams(app ? app->Params() : std::vector<std::string>{}));

    // The simple working modes update several programs with their own engine.
    std::unique_ptr<TVxProcessMaster> engine;
    if (WorkingMode == wmNormal)
      engine = std::make_unique<TVxProcessMaster>();
    else
      engine = std::make_unique<TVxProcessMasterSimple>();
    settings.AppCodes = AppCodes;
    settings.InstallApp = InstallApp;
    settings.SingleProgram = WorkingMode == wmSingleProgram;
    engine->SetMyApplication(app);
    engine->SetValidatorMaster(std::move(validator));
    settings.UseSSL = UseSSL;
    engine->SetSettings(settings);
    WipeSecret(settings.PackPassword);
    ProcessMaster = std::move(engine);
    return true;
  } catch (...) {
    WipeSecret(settings.PackPassword);
    const std::string detail = ErrorText(std::current_exception());
    SaveStartupLog(logBase, detail);
    throw EVxStartupError(detail);
  }
}

}  // namespace vx
