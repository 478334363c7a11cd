// The start-up parameters of the run. The checks of single values (booleans,
// connection kinds, program codes, configuration values) are common/VxValues.h.
#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxApplication.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

std::string TVxValidatorMaster::ObtenerParametro(int n) const {
  return Named("ObtenerParametro", [&] {
    // Without an application object only the program's own path is known.
    std::vector<std::string> own;
    if (!app_) own.push_back(Platform().ExecutablePath());
    const std::vector<std::string>& params = app_ ? app_->Params() : own;
    if (n < 0 || static_cast<size_t>(n) >= params.size())
      Raise("El número de parámetro (" + std::to_string(n) + ") no existe.");
    return Trim(params[n]);
  });
}

}  // namespace vx
