// The configuration file of the update program (program path + ".ini"):
// every value becomes a variable; takes the single-instance mutex and, when
// configured, the program's global lock.
#pragma once
#include <string>

namespace vx {

class IVxApplication;
class TVxValidatorMaster;
class TVxIniFile;

inline constexpr const char* kMutexSuffix = ".Semaforo.Brevant.ProgramaDeActualizacion";
inline constexpr const char* kGlobalPrefix = "(IsGlobal)";
inline constexpr const char* kVdfTabinsKey =
    "HKLM\\Software\\Data Access Corporation\\Visual DataFlex\\5\\TABINS";

// Reads ExePath + ExeName + ".ini". True: start-up goes on; false: end quietly.
// Raises "LeerFicheroINICFG: " + reason on an invalid file or value.
bool LeerFicheroINICFG(IVxApplication* app, TVxValidatorMaster* validator);

// The program sections ("Code XX") of the simple working modes.
void LeerSeccionesPrograma(const TVxIniFile& ini, TVxValidatorMaster& validator,
                           const std::string& exeNameKey);

}  // namespace vx
