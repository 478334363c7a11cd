// What the catalogue tells the engine: which pack to look for, which to apply next,
// whether the chain of required versions is fully known or applied, and whether
// the update program must update itself first.
#include <algorithm>
#include <vector>

#include "common/VxError.h"
#include "common/VxText.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"
#include "versions/uVxVersionMaster.h"

namespace vx {
namespace {

enum class ChainEnd { kStopped, kComplete, kBroken };

// Visits the highest version, then the node of each required version in turn,
// until visit() returns true (stopped), a node requires nothing (complete) or the
// chain breaks: the required version is not in the catalogue, or its node was
// already visited (a version requiring one that is not lower than itself).
template <class Visit>
ChainEnd WalkRequiredVersions(const TVxVersionMaster& master, Visit visit) {
  std::vector<const TVxVersionNode*> seen;
  TVxVersionNode* n = master.GetNode(0);
  while (n != nullptr) {
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) return ChainEnd::kBroken;
    seen.push_back(n);
    if (visit(*n)) return ChainEnd::kStopped;
    if (Trim(n->RequiresVersion).empty()) return ChainEnd::kComplete;
    n = master.GetVersionNode(n->RequiresVersion);
  }
  return ChainEnd::kBroken;
}

// True when every node of the chain from the highest version down has the flag.
bool ChainHas(TVxVersionMaster& master, bool TVxVersionNode::*flag) {
  TVxVersionNode* last = master.GetLastVersionNode();
  TVxVersionNode* first = master.GetFirstVersionNode();
  if (first == nullptr || last == nullptr) return true;
  if (master.ValidatorMaster() == nullptr) Raise("ValidatorMaster no disponible.");
  if (TVxValidatorMaster::VersionIgual(first->Version, last->Version)) return true;
  return WalkRequiredVersions(master, [&](const TVxVersionNode& n) { return !(n.*flag); }) ==
         ChainEnd::kComplete;
}

}  // namespace

TVxVersionNode* TVxVersionMaster::FindFirstNodeNotLoaded() const {
  return Named("FindFirstNodeNotLoaded", [&] {
    TVxVersionNode* found = nullptr;
    WalkRequiredVersions(*this, [&](TVxVersionNode& n) {
      if (!n.Loaded) found = &n;
      return found != nullptr;
    });
    return found;
  });
}

TVxVersionNode* TVxVersionMaster::FindFirstNodeUpdateAplicado(bool applied) {
  return Named("FindFirstNodeUpdateAplicado", [&] {
    TVxVersionNode* found = nullptr;
    if (applied) {
      current_ = first_;
      for (TVxVersionNode* n = current_; n != nullptr; n = GetNextVersionNode())
        if (n->Applied) return n;
      return found;
    }
    // The lowest node of the chain that is not applied yet.
    WalkRequiredVersions(*this, [&](TVxVersionNode& n) {
      if (n.Applied) return true;
      found = &n;
      return false;
    });
    return found;
  });
}

bool TVxVersionMaster::IsCompleteUpdate() {
  return Named("IsCompleteUpdate", [&] { return ChainHas(*this, &TVxVersionNode::Applied); });
}

bool TVxVersionMaster::IsCompletePack() {
  return Named("IsCompletePack", [&] { return ChainHas(*this, &TVxVersionNode::Loaded); });
}

// The node of the first pack (from the highest version down) that carries a
// self-update command, when that pack needs a newer update program than this one.
TVxVersionNode* TVxVersionMaster::AutoUpdateNode() {
  if (!IsCompletePack()) return nullptr;
  TVxVersionNode* last = GetLastVersionNode();
  TVxVersionNode* first = GetFirstVersionNode();
  if (first == nullptr || last == nullptr) return nullptr;
  if (validator_ == nullptr) Raise("ValidatorMaster no disponible.");
  if (TVxValidatorMaster::VersionIgual(first->Version, last->Version)) return nullptr;
  for (TVxVersionNode* n = first; n != nullptr && n->Loaded; n = GetNextVersionNode()) {
    if (Trim(n->AutoUpdateCommand).empty()) continue;
    const std::string running = validator_->GetVariable(kVarSetupAppVersion);
    return TVxValidatorMaster::CompareFileVersions(n->UpdateVersionRequired, running) == 1
               ? n
               : nullptr;
  }
  return nullptr;
}

bool TVxVersionMaster::IsAutoUpdateRequired() {
  return Named("IsAutoUpdateRequired", [&] { return AutoUpdateNode() != nullptr; });
}

TVxVersionNode* TVxVersionMaster::FindAutoUpdateRequiredNode() {
  return Named("FindAutoUpdateRequiredNode", [&] { return AutoUpdateNode(); });
}

}  // namespace vx
