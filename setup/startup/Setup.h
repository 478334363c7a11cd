// Program entry of the update program: start-up parameters, configuration,
// process master. The front ends (wizard, console) call LoadStartupParams and
// then run the engine.
#pragma once
#include <exception>
#include <string>
#include <vector>

#include "common/VxError.h"

namespace vx {

class IVxApplication;
class TVxValidatorMaster;

// Generic start-up failure: the detailed reason is not shown.
inline constexpr const char* kStartupInvalid =
    "Los parámetros de ejecución, o el archivo de configuración no son válidos.";

// A failed start-up: the message is the generic text the user is shown;
// Detail() is the reason as raised ("LeerFicheroINICFG: CheckParamsModoNormal:
// ..."), for standard error and the run log.
class EVxStartupError : public EVxError {
 public:
  explicit EVxStartupError(std::string detail)
      : EVxError(kStartupInvalid), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// Why start-up failed, for standard error and support: the detail of a
// start-up error, the message of any other.
std::string StartupFailureReason(std::exception_ptr error);

// True when the front end may start the run; false when the program must end
// quietly (another updater of the same program runs, or Cancel at the program
// lock; QuietEndReason says which). Any invalid parameter or configuration
// raises EVxStartupError, after writing the reason to a run log beside the
// program (named as a run's log) when the program's path is known.
bool LoadStartupParams(IVxApplication* app);

// Every parameter after the program's own path, wrapped in double quotes and
// followed by one blank, the whole trimmed (the variable StartupParams).
std::string BuildStartupParams(const std::vector<std::string>& params);

// Reads and checks the start-up parameters of the normal working mode
// (ServerVer, ClientDir, CodGar, ServerDir, ClientVer, [ServerName], Connection).
void CheckParamsModoNormal(TVxValidatorMaster* validator);

}  // namespace vx
