// VDF5KEY and VDF5ICONS: the registry key and the shortcuts of a DataFlex
// program, written only for a program installed beside a related one. The
// engine provides them through its script context; until it does, they fail
// as unknown commands. Nothing is journaled.
//
//   VDF5KEY arguments
//   VDF5ICONS arguments
#include "common/VxText.h"
#include "engine/uVxScript.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

TScriptResult IVxScriptContext::RunVDFKeyCommand(const std::string&, const std::string&,
                                                 const std::string& line) {
  validator().SetVariable(kVarLastText, UnknownCommandText(line));
  return TScriptResult::Failed;
}

TScriptResult IVxScriptContext::RunVDFIconsCommand(const std::string&, const std::string&,
                                                   const std::string& line) {
  validator().SetVariable(kVarLastText, UnknownCommandText(line));
  return TScriptResult::Failed;
}

TScriptResult TVxScriptRunner::RunDataFlexCommand(int code, const std::string& programCode,
                                                  const std::string& args,
                                                  const std::string& line) {
  // Only a program installed beside a related one gets its DataFlex key and
  // shortcuts.
  if (Trim(ctx_.validator().GetVariable(programCode + "_RELCODE", true)).empty())
    return TScriptResult::Done;
  return code == scVdf5Key ? ctx_.RunVDFKeyCommand(programCode, args, line)
                           : ctx_.RunVDFIconsCommand(programCode, args, line);
}

}  // namespace vx
