// The engine of the simple working modes: several installed programs updated
// in one run. The packs come from the update site, which lists one pack per
// program for the update code the user types (or the configuration presets),
// or from local pack files the configuration names. Every pack that fits its
// program is downloaded, extracted and applied under one undo journal: a
// failure in any program's block undoes every program's changes.
#pragma once
#include <string>
#include <vector>

#include "engine/uVxProcessMaster.h"

namespace vx {

class TVxProcessMasterSimple : public TVxProcessMaster {
 public:
  // 1 when every step succeeded; -1 cancelled; -2 failed (lblMsgFin says why);
  // 0 when every program was current and nobody could ask for a reinstall.
  int StartProcess() override;

  // ---- the steps, each raising its failures with its own name ----
  // The list of packs: from the update site for the code typed (or preset),
  // or, with local packs, the programs taking part. reinstall comes from the
  // code's switches.
  bool ValidateAndGetFileList(bool& reinstall, bool useLocalPacks);
  // Local packs: a node per program whose "<code>Packname" is set.
  bool GetFileList();
  // Which packs apply to which programs; the outcome text of each.
  bool AnalizarAppVersions(bool reinstall);
  // Every pack to apply downloaded (when on the FTP server) and extracted.
  bool DownloadUpdates();
  bool FindPackSimple(TVxVersionNode* node);
  // One list of script lines for the run: "@<version>" opens a pack's block.
  bool ConstructScript(std::vector<std::string>& list);
  // Appends the lines of section [Script] of an information file; false when
  // the file is missing or held no line.
  bool LoadScriptLines(const std::string& path, std::vector<std::string>& list);
  // 1 applied, -1 cancelled, -2 failed (all undone when it could be).
  int RunScriptList(const std::vector<std::string>& list);
  // The code page; "" when the user cancelled.
  std::string PreguntarClave(bool retry);
  // The continue question; true when the user pressed Next.
  bool PreguntarContinuar(bool retry);
  // Extraction folders, the download folder (server packs), and the undo
  // folder when asked and no journal still needs it.
  void DeleteSimpleTemporaryFiles(bool deleteUndoFolder);

  // The code as sent: switches ("/R-", "/R+", "/R", "/T-", "/T+", "/T",
  // without case) and blanks removed; reinstall and testMode as they say.
  static std::string RemoveSwitches(const std::string& code, bool& reinstall, bool& testMode);
  // "03.05" as the mode "Simple" writes it in the ModVer line: "3.5".
  static std::string SimpleVersionText(const std::string& version);

  bool IsSimpleMode() override { return true; }

 private:
  // The program list of the end page (ShowAppsDetail).
  std::vector<std::string> AppsDetail();
  std::string ProgramName(const std::string& code);
  // Compares the installed version with the pack's: text and whether to apply.
  bool CompareVersions(const std::string& code, const TVxVersionNode& node, bool reinstall,
                       std::string& text);
  // A program not installed, beside a related one ("<CODE_R>folder").
  bool PrepareInstallation(const std::string& code, const std::string& how, std::string& text);
  void DeleteFolder(const std::string& folder, const std::string& text);

  bool useLocalPacks_ = false;
  bool allCurrentUnanswered_ = false;
  bool testMode_ = false;
  // Tries of the pack-list query that the site answered "try again" without
  // anybody to type a new code (a preset code): bounded.
  int presetRetries_ = 0;
};

}  // namespace vx
