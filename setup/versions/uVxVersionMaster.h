// Version nodes (one per known version or pack, with what "Info.ini" says of
// the pack and where it can be had) and the catalogue that orders them from the
// highest version down and tells the engine what to find and apply next.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/VxIniFile.h"

namespace vx {

class TVxValidatorMaster;

// True when text (trimmed) is a calendar date written day/month/year (separator
// "/", "-" or ".", the same twice; year of 2 or 4 digits) or in the short date
// format of the current LC_TIME locale. Release dates of packs are read this way.
bool ReleaseDateValida(const std::string& text);

// Limits of a pack's information file: 16 MiB, lines of 64 KiB.
inline constexpr TVxIniLimits kInfoIniLimits{int64_t{16} << 20, int64_t{64} << 10};

class TVxVersionNode {
 public:
  // With a non-blank path, loads that information file at once (a failure raises).
  explicit TVxVersionNode(const std::string& iniPath = "", TVxValidatorMaster* validator = nullptr);
  bool LoadVersionInfoFromIniFile(const std::string& path, TVxValidatorMaster* validator);
  bool HasFtpInfo() const;

  bool Loaded = false;
  bool Applied = false;
  bool Extracted = false;
  std::string FtpHost;
  std::string FtpUser;
  std::string FtpPassword;
  int32_t FtpPort = 0;
  bool FtpTls = true;
  std::string FtpDir;
  std::string PackFileName;
  std::string PackFolder;
  std::string TempFolder;
  std::string UpdateVersionRequired;
  std::string Version;
  std::string RequiresVersion;
  std::string ReleaseDate;
  std::string AutoUpdateCommand;
  bool NewUpdateDLL = false;
  std::string AppCode;
  std::string ResultText;
  std::vector<std::string> Script;
  TVxVersionNode* Next = nullptr;   // next lower version (not owned)
  TVxVersionNode* Prior = nullptr;  // next higher version (not owned)
};

class TVxVersionMaster {
 public:
  TVxVersionMaster();
  ~TVxVersionMaster();
  TVxVersionMaster(const TVxVersionMaster&) = delete;
  TVxVersionMaster& operator=(const TVxVersionMaster&) = delete;

  void SetMyValidatorMaster(TVxValidatorMaster* validator) { validator_ = validator; }
  TVxValidatorMaster* ValidatorMaster() const { return validator_; }

  bool AddVersionFromIniFile(const std::string& path);
  // Removes every node.
  void Clear();
  bool AddPendingVersion(const std::string& version, bool applied);
  // Takes ownership of node.
  bool AddVersionNode(TVxVersionNode* node);
  int Count() const;
  TVxVersionNode* GetNode(int index) const;
  TVxVersionNode* GetFirstVersionNode();
  TVxVersionNode* GetLastVersionNode();
  TVxVersionNode* GetNextVersionNode();
  TVxVersionNode* GetVersionNode(const std::string& version) const;
  TVxVersionNode* FindFirstNodeNotLoaded() const;
  // The first node of the chain whose pack is (applied) / is not yet applied.
  TVxVersionNode* FindFirstNodeUpdateAplicado(bool applied);
  bool IsCompleteUpdate();
  bool IsCompletePack();
  bool IsAutoUpdateRequired();
  TVxVersionNode* FindAutoUpdateRequiredNode();

 private:
  // Shared steps of IsAutoUpdateRequired and FindAutoUpdateRequiredNode.
  TVxVersionNode* AutoUpdateNode();

  TVxValidatorMaster* validator_ = nullptr;
  TVxVersionNode* first_ = nullptr;
  TVxVersionNode* current_ = nullptr;
};

}  // namespace vx
