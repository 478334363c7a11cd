// Files and folders of the run: deleting with a log line, numbered backup
// names in the undo folder, choosing working folders. Size codes, existence
// and folder creation are platform/VxFileHelpers.h.
#include <cstdio>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxProgress.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

int TVxValidatorMaster::Eliminar(const std::string& filePath) const {
  try {
    if (processComm_) processComm_->WriteLog("Eliminar: " + filePath);
    if (!undoKnown_.empty()) ForgetUndoFiles(ExtractFilePath(filePath));
    if (Platform().DeleteFile(filePath)) return 0;
    FileAttrs attrs;
    if (GetFileSize(filePath, &attrs, false) == -2) return 1;
    if (attrs.readOnly && !attrs.isDirectory) {
      Platform().SetReadOnly(filePath, false);
      if (Platform().DeleteFile(filePath)) return 0;
      Platform().SetReadOnly(filePath, true);  // the file stays as it was
    }
    return -1;
  } catch (...) {
    return -1;
  }
}

int TVxValidatorMaster::EliminarDirectorio(const std::string& folderPath) const {
  try {
    if (processComm_) processComm_->WriteLog("Eliminar: " + folderPath);
    if (!undoKnown_.empty()) ForgetUndoFiles(folderPath);
    return ExisteDirectorio(folderPath) && Platform().RemoveFolder(folderPath) ? 0 : 1;
  } catch (...) {
    return -1;
  }
}

namespace {

// Candidate number n of a backup name: 0 is the name itself, then name.0 ...
// name.9, name.A ... name.F, name.10, ...
std::string UndoCandidate(const std::string& base, uint32_t n) {
  if (n == 0) return base;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%X", n - 1);
  return base + suffix;
}

constexpr uint32_t kLastUndoCandidate = 2147483648u;  // name.7FFFFFFF

}  // namespace

std::string TVxValidatorMaster::GetUndoFileName(const std::string& path) const {
  // One look at the folder entry per candidate: a backup name is taken as it
  // is (never as a mask).
  return SearchUndoName(
      path, [](const std::string& candidate) { return Platform().Stat(candidate).exists ? 0 : 1; },
      false);
}

std::string TVxValidatorMaster::MakeUndoFile(
    const std::string& path, const std::function<int(const std::string&)>& make) const {
  return SearchUndoName(path, make, true);
}

std::string TVxValidatorMaster::SearchUndoName(const std::string& path,
                                               const std::function<int(const std::string&)>& take,
                                               bool remember) const {
  const std::string name = ExtractFileName(path);
  if (name.empty()) return std::string();
  const std::string base = PonerBarra(GetVariable(kVarUpdateUndoPath)) + name;
  // The first free name is taken. The names that this process found in use
  // or made itself are not tried again: without that, many files of one name
  // would try ever more names each. A name met for the first time is searched
  // from the start, so an older gap is filled first.
  const auto known = undoKnown_.find(base);
  for (uint32_t n = known == undoKnown_.end() ? 0 : known->second; n <= kLastUndoCandidate; ++n) {
    std::string candidate = UndoCandidate(base, n);
    const int taken = take(candidate);
    if (taken < 0) return std::string();
    if (taken == 0) continue;
    if (remember && n < kLastUndoCandidate) undoKnown_[base] = n + 1;
    return candidate;
  }
  return std::string();
}

void TVxValidatorMaster::ForgetUndoFiles(const std::string& folder) const {
  // Whatever this process deletes under folder may open a gap there.
  const std::string prefix = PonerBarra(folder);
  for (auto it = undoKnown_.lower_bound(prefix);
       it != undoKnown_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
    it = undoKnown_.erase(it);
}

std::string TVxValidatorMaster::SelectWorkFolder(const std::string& first,
                                                 const std::string& second, void* owner,
                                                 const std::string& title) const {
  try {
    std::string folder = PonerBarra(first);
    if (!folder.empty() && EnsureFolder(folder)) return folder;
    folder = PonerBarra(second);
    if (!folder.empty() && EnsureFolder(folder)) return folder;
    if (!Trim(title).empty()) {
      const std::string answer = ChooseFolder(owner, folder, title);
      // "<No seleccionado>" is the dialog's way of saying no folder was chosen.
      if (answer != kNotSelected && EnsureFolder(answer)) return PonerBarra(answer);
    }
    return std::string();
  } catch (...) {
    return std::string();
  }
}

std::string TVxValidatorMaster::ChooseFolder(void* /*owner*/, const std::string& start,
                                             const std::string& title) const {
  return Named("ChooseFolder", [&] {
    bool confirmed = false;
    const std::optional<std::string> folder = Platform().BrowseForFolder(start, title, confirmed);
    // A dialog closed without confirming chose nothing, whatever folder it showed.
    if (!folder || !confirmed || Trim(*folder).empty()) return std::string(kNotSelected);
    return NormalizePath(Trim(*folder));
  });
}

}  // namespace vx
