// The version catalogue's list: adding versions in descending order (an equal
// version merges into one node), counting, the cursor and looking a version up.
#include "versions/uVxVersionMaster.h"

#include <memory>

#include "common/VxError.h"
#include "common/VxText.h"
#include "common/VxVersions.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {
namespace {

// Text made only of whitespace counts as blank.
bool Blank(const std::string& s) { return Trim(s).empty(); }

// The source value is used only when the target is blank and the source has real text, so existing
// data is never overwritten.
void CopyIfBlank(std::string& into, const std::string& from) {
  if (Blank(into) && !Blank(from)) into = from;
}

// node takes over from cur (same version) what it lacks; cur is discarded afterwards.
void MergeInto(TVxVersionNode& node, TVxVersionNode& cur) {
  // The flags are OR-ed, so if either copy was loaded or applied, the merged node is too.
  node.Loaded = node.Loaded || cur.Loaded;
  node.Applied = node.Applied || cur.Applied;
  // The FTP fields move as one group, so a host is never paired with credentials from the other
  // copy.
  if (!node.HasFtpInfo() && cur.HasFtpInfo()) {
    node.FtpHost = cur.FtpHost;
    node.FtpUser = cur.FtpUser;
    node.FtpPassword = cur.FtpPassword;
    node.FtpPort = cur.FtpPort;
    node.FtpTls = cur.FtpTls;
    node.FtpDir = cur.FtpDir;
  }
  for (auto field :
       {&TVxVersionNode::PackFileName, &TVxVersionNode::PackFolder, &TVxVersionNode::TempFolder,
        &TVxVersionNode::UpdateVersionRequired, &TVxVersionNode::ReleaseDate,
        &TVxVersionNode::AutoUpdateCommand, &TVxVersionNode::AppCode, &TVxVersionNode::ResultText})
    CopyIfBlank(node.*field, cur.*field);
  // Only a lower required version keeps the chain going downwards; an equal or
  // higher one would make it come back to this node.
  if (VersionMenor(cur.RequiresVersion, node.Version))
    CopyIfBlank(node.RequiresVersion, cur.RequiresVersion);
  // Script is moved rather than copied; this is fine because cur is deleted right after the merge.
  node.NewUpdateDLL = node.NewUpdateDLL || cur.NewUpdateDLL;
  if (node.Script.empty()) node.Script = std::move(cur.Script);
}

// Inserts node directly after cur and repairs the Prior pointer of cur's old successor. It never
// touches first_, because the node never goes ahead of cur.
void LinkAfter(TVxVersionNode* node, TVxVersionNode* cur) {
  node->Prior = cur;
  node->Next = cur->Next;
  if (cur->Next != nullptr) cur->Next->Prior = node;
  cur->Next = node;
}

}  // namespace

TVxVersionMaster::TVxVersionMaster() = default;

TVxVersionMaster::~TVxVersionMaster() { Clear(); }

// Resetting current_ keeps the cursor from pointing at freed memory.
void TVxVersionMaster::Clear() {
  while (first_ != nullptr) {
    TVxVersionNode* next = first_->Next;
    delete first_;
    first_ = next;
  }
  current_ = nullptr;
}

bool TVxVersionMaster::AddVersionFromIniFile(const std::string& path) {
  return Named("AddVersionFromIniFile", [&] {
    auto* node = new TVxVersionNode(path, validator_);
    bool ok = AddVersionNode(node);  // node survives a merge
    // The required version is added as a pending node so that the chain has a place for it. If
    // that version is already present, the two nodes merge.
    if (!Blank(node->RequiresVersion)) ok = AddPendingVersion(node->RequiresVersion, false) && ok;
    return ok;
  });
}

bool TVxVersionMaster::AddPendingVersion(const std::string& version, bool applied) {
  return Named("AddPendingVersion", [&] {
    if (validator_ == nullptr) Raise("ValidatorMaster no disponible.");
    if (!VersionValida(version))
      Raise("El nodo de versión que se intenta añadir no es válido (" + version + ").");
    // A pending node carries only its version and flags. Passing applied = true marks it as both
    // loaded and applied.
    auto node = std::make_unique<TVxVersionNode>();
    node->Version = FormatVersion(version);
    node->Loaded = applied;
    node->Applied = applied;
    return AddVersionNode(node.release());
  });
}

bool TVxVersionMaster::AddVersionNode(TVxVersionNode* added) {
  return Named("AddVersionNode", [&] {
    std::unique_ptr<TVxVersionNode> node(added);  // freed when it cannot be added
    // A node without a valid version would compare neither lower nor higher than
    // any other and replace whatever node it met.
    if (!node || !VersionValida(node->Version))
      Raise("El nodo de versión a añadir no es correcto.");
    // The list is kept in descending order from first_, so first_ is always the highest version.
    if (first_ == nullptr) {
      node->Next = node->Prior = nullptr;
      first_ = node.release();
      return true;
    }
    if (validator_ == nullptr) Raise("ValidatorMaster no disponible.");
    // The walk stops at the first node that is not higher than the new one, or at the tail. For
    // example, with 3.0, 2.0, 1.0: adding 2.5 stops at 2.0 and goes before it, adding 0.5 reaches
    // 1.0 and is appended, and adding 2.0 merges.
    TVxVersionNode* cur = first_;
    while (VersionMenor(node->Version, cur->Version) && cur->Next != nullptr) cur = cur->Next;
    // The same pointer can be added twice; release() keeps the node from being freed when that
    // happens.
    if (cur == node.get()) {  // already in the catalogue
      node.release();
      return true;
    }
    if (VersionMenor(node->Version, cur->Version)) {
      LinkAfter(node.release(), cur);
    } else if (VersionMayor(node->Version, cur->Version)) {
      TVxVersionNode* n = node.release();
      n->Next = cur;
      n->Prior = cur->Prior;
      if (cur->Prior != nullptr) cur->Prior->Next = n;
      cur->Prior = n;
      if (cur == first_) first_ = n;
    } else {
      // The new node inherits what it lacks from cur and then takes cur's place in the list.
      MergeInto(*node, *cur);
      TVxVersionNode* n = node.release();
      n->Prior = cur->Prior;
      n->Next = cur->Next;
      if (cur->Prior != nullptr) cur->Prior->Next = n;
      if (cur->Next != nullptr) cur->Next->Prior = n;
      if (cur == first_) first_ = n;
      // Moving the cursor onto the replacement lets an ongoing walk with GetNextVersionNode
      // continue instead of following a deleted node.
      if (current_ == cur) current_ = n;
      delete cur;
    }
    return true;
  });
}

// The count walks the whole list each time it is asked for.
int TVxVersionMaster::Count() const {
  int count = 0;
  for (TVxVersionNode* n = first_; n != nullptr; n = n->Next) ++count;
  return count;
}

// Index 0 is the highest version. A negative index, or one past the end, gives null.
TVxVersionNode* TVxVersionMaster::GetNode(int index) const {
  TVxVersionNode* n = first_;
  for (int i = 0; i < index && n != nullptr; ++i) n = n->Next;
  return index < 0 ? nullptr : n;
}

TVxVersionNode* TVxVersionMaster::GetFirstVersionNode() {
  current_ = first_;
  return current_;
}

// Walks the whole list and leaves the cursor on the lowest version.
TVxVersionNode* TVxVersionMaster::GetLastVersionNode() {
  current_ = first_;
  while (current_ != nullptr && current_->Next != nullptr) current_ = current_->Next;
  return current_;
}

TVxVersionNode* TVxVersionMaster::GetNextVersionNode() {
  // A null cursor restarts at the highest version.
  if (current_ == nullptr) {
    current_ = first_;
    return current_;
  }
  // At the tail, null is returned but the cursor stays on the last node, so every later call also
  // returns null until the cursor is reset.
  if (current_->Next == nullptr) return nullptr;
  current_ = current_->Next;
  return current_;
}

// Uses the same descending walk as AddVersionNode and leaves the cursor alone. An empty catalogue
// gives null without checking validator_.
TVxVersionNode* TVxVersionMaster::GetVersionNode(const std::string& version) const {
  return Named("GetVersionNode", [&]() -> TVxVersionNode* {
    if (first_ == nullptr) return nullptr;
    if (validator_ == nullptr) Raise("ValidatorMaster no disponible.");
    TVxVersionNode* n = first_;
    while (VersionMenor(version, n->Version) && n->Next != nullptr) n = n->Next;
    return VersionIgual(version, n->Version) ? n : nullptr;
  });
}

}  // namespace vx
