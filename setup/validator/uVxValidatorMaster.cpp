// The run's variable table: definition, lookup without case, renaming and
// deleting, and the four system folders defined when the table is created.
#include "validator/uVxValidatorMaster.h"

#include "common/VxError.h"
#include "common/VxText.h"
#include "validator/uVxVariableNames.h"

namespace vx {

TVxValidatorMaster::TVxValidatorMaster(IVxApplication* app) : app_(app) {
  // The system folder is the one that must exist; its failure ends the start-up.
  SetVariable(kVarSystemDirectory, GetSpecialWindowsFolder(51));
  SetVariable(kVarAllUsersAppDir, GetCommonAppDataFolder());
  SetVariable(kVarCurrentUserAppDir, GetLocalAppDataFolder());
  SetVariable(kVarCurrentUserTempDir, GetUserTempFolder());
}

int TVxValidatorMaster::Find(const std::string& name) const {
  const std::string key = Trim(name);
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], key)) return static_cast<int>(i);
  return -1;
}

static std::string NotFound(const std::string& name) {
  return "Variable " + name + " no encontrada.";
}

void TVxValidatorMaster::SetVariable(const std::string& name, const std::string& value) {
  const int i = Find(name);
  if (i >= 0) {
    values_[i] = value;  // the first spelling of the name stays
    return;
  }
  names_.push_back(Trim(name));
  values_.push_back(value);
}

std::string TVxValidatorMaster::GetVariable(const std::string& name, bool silent) const {
  return Named("GetVariable", [&] {
    const int i = Find(name);
    if (i >= 0) return values_[i];
    if (!silent) Raise(NotFound(name));
    return std::string();
  });
}

bool TVxValidatorMaster::HasVariable(const std::string& name) const { return Find(name) >= 0; }

void TVxValidatorMaster::RenameVariable(const std::string& oldName, const std::string& newName) {
  const int i = Find(oldName);
  if (i < 0) Raise(NotFound(oldName));
  names_[i] = Trim(newName);
}

void TVxValidatorMaster::DeleteVariable(const std::string& name) {
  const int i = Find(name);
  if (i < 0) Raise(NotFound(name));
  names_.erase(names_.begin() + i);
  values_.erase(values_.begin() + i);
}

}  // namespace vx
