// REGISTRAR: registers a component of the pack. Nothing is journaled.
//
//   REGISTRAR component
#include "common/VxError.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

TScriptResult TVxScriptRunner::RunRegistrarCommand(const std::string& args) {
  return Named("RunRegistrarCommand", [&] {
    const std::vector<std::string> tokens = SplitCommandLine(args);
    // Exactly one token, the component's path, is accepted; none or several raise the
    // bad-arguments error before any progress is shown.
    if (tokens.size() != 1) RaiseBadArguments(args);
    std::string file = PrepareToken(tokens[0], true, true);
    if (file.empty()) RaiseBadArguments(args);
    SetProgress(0);
    SetMode(pmProgress);
    // Path resolution runs inside the step, so its exception becomes a failed result with its
    // message as the outcome text. A false return keeps the text the step set.
    return RunStep([&] {
      file = ResolvePathNoCase(file);
      if (ctx_.fileMaster().Register(file, true)) return true;
      SetLastText("No se ha podido registrar el componente \"" +
                  TVxValidatorMaster::ExtractFileName(file) + "\".");
      return false;
    });
  });
}

}  // namespace vx
