// The run's table of named variables with "<name>" substitution, and the value,
// version, path, file, registry and folder helpers every master shares.
// Folder paths held in variables end with "/" (PonerBarra).
// The helpers that need no variable table are free functions in common/ (pure
// rules) and platform/VxFileHelpers.h; the static members of the same names
// forward to them, so "V::PonerBarra" and "validator.PonerBarra" read as before.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "common/VxIniFile.h"
#include "common/VxPaths.h"
#include "common/VxUserTexts.h"
#include "common/VxValues.h"
#include "common/VxVersions.h"
#include "platform/VxFileHelpers.h"
#include "platform/VxPlatform.h"

namespace vx {

class IVxProgress;
class IVxApplication;
class IVxFixedLabel;

inline constexpr const char* kEmptyMarker = "@EMPTY@";
inline constexpr const char* kAppNotFound = "@APPLICATION_NOT_FOUND@";
inline constexpr const char* kCopyMarker = "<COPY_TO_UPDATEPACKS>";
inline constexpr const char* kNotSelected = "<No seleccionado>";
// The zip library that the simple modes expect in the system folder, and its
// lowest accepted file version (IsZipLibraryCurrent).
inline constexpr const char* kZipLibraryFile = "XceedZip.dll";
inline constexpr const char* kZipLibraryMinVersion = "6.0.6470.0";

// The static members below that only forward keep the old names of the shared
// rules (so every call site keeps its vocabulary); each rule is described
// where it is defined, in common/ or platform/.
class TVxValidatorMaster {
 public:
  // Defines SystemDirectory, AllUsersAppDir, CurrentUserAppDir, CurrentUserTempDir.
  // 'app' gives the command line for ObtenerParametro and the program path (may be null).
  explicit TVxValidatorMaster(IVxApplication* app = nullptr);

  // ---- variable table ----
  void SetVariable(const std::string& name, const std::string& value);
  std::string GetVariable(const std::string& name, bool silent = false) const;
  bool HasVariable(const std::string& name) const;
  void RenameVariable(const std::string& oldName, const std::string& newName);
  void DeleteVariable(const std::string& name);
  const std::vector<std::string>& GetVariableNames() const { return names_; }
  const std::vector<std::string>& GetVariableValues() const { return values_; }
  // Expansion is bounded: a reference chain that comes back to itself, or more
  // than kMaxExpansionRounds replacements, raises an expansion error.
  static constexpr int kMaxExpansionRounds = 10000;
  std::string ReplaceVariables(const std::string& text) const;
  bool ReplaceOneVariable(const std::string& name, std::string& text) const;
  bool ReplaceVariable(std::string& text, const std::string& name, const std::string& value) const;
  static bool ReplaceText(std::string& text, const std::string& find,
                          const std::string& replacement) {
    return vx::ReplaceText(text, find, replacement);
  }
  static bool ExtractSwitch(std::string& text, const std::string& letter, bool& state) {
    return vx::ExtractSwitch(text, letter, state);
  }
  std::string ObtenerParametro(int n) const;  // the n-th start-up parameter (0: the program)
  static bool BooleanString(const std::string& text) { return vx::BooleanString(text); }
  // ConexionValida: a valid connection value. ValidarAppCode: a valid program code.
  static bool ConexionValida(const std::string& text) { return vx::ConexionValida(text); }
  static bool ValidarAppCode(const std::string& text) { return vx::ValidarAppCode(text); }
  static std::string ReadINIStringValue(const TVxIniFile& ini, const std::string& section,
                                        bool mandatory, const std::string& def,
                                        const std::string& key) {
    return vx::ReadINIStringValue(ini, section, mandatory, def, key);
  }
  void SetProcessMaster(IVxProgress* comm) { processComm_ = comm; }
  void SetApplication(IVxApplication* app) { app_ = app; }
  IVxApplication* Application() const { return app_; }

  // ---- version numbers (common/VxVersions.h) ----
  static bool VersionValida(const std::string& text) { return vx::VersionValida(text); }
  static std::string FormatVersion(const std::string& text, bool minorAsTenths = false) {
    return vx::FormatVersion(text, minorAsTenths);
  }
  // PonerCeros: pads with zeros. VersionIgual/Mayor/Menor/MenorIgual: compare
  // two versions (equal, greater, less, less or equal).
  static std::string PonerCeros(const std::variant<int64_t, std::string>& value, int width) {
    return vx::PonerCeros(value, width);
  }
  static bool VersionIgual(const std::string& a, const std::string& b) {
    return vx::VersionIgual(a, b);
  }
  static bool VersionMayor(const std::string& a, const std::string& b) {
    return vx::VersionMayor(a, b);
  }
  static bool VersionMenor(const std::string& a, const std::string& b) {
    return vx::VersionMenor(a, b);
  }
  static bool VersionMenorIgual(const std::string& a, const std::string& b) {
    return vx::VersionMenorIgual(a, b);
  }
  static int CompareFileVersions(const std::string& a, const std::string& b) {
    return vx::CompareFileVersions(a, b);
  }
  static std::string GetFileVersion(const std::string& path) { return vx::GetFileVersion(path); }
  // The pack file of a version: program code + four digits + ".zip" ("AB0510.zip").
  std::string GetPackFileName(const std::string& version) const;
  // The version a pack file name of this program stands for; "" when it is none.
  std::string GetPackVersion(const std::string& fileName) const;
  static std::string GetVersionFromFileName(const std::string& path) {
    return vx::GetVersionFromFileName(path);
  }
  static std::string ReadVersionFromFile(const std::string& path) {
    return vx::ReadVersionFromFile(path);
  }
  bool IsZipLibraryCurrent() const;
  bool IsZipComponentAvailable() const;

  // ---- paths ----
  // PonerBarra / QuitarBarra: add / remove the trailing "/". DirectoriosIguales:
  // the same folder.
  std::string GetProgramPath() const;
  std::string GetProgramName() const;
  // (common/VxPaths.h, platform/VxFileHelpers.h)
  static std::string PonerBarra(const std::string& path) { return vx::PonerBarra(path); }
  static std::string QuitarBarra(const std::string& path) { return vx::QuitarBarra(path); }
  static std::string GetBeautifulPath(const std::string& path) {
    return vx::GetBeautifulPath(path);
  }
  static bool DirectoriosIguales(const std::string& a, const std::string& b) {
    return vx::DirectoriosIguales(a, b);
  }
  static std::string QuotePath(const std::string& path, bool unquote) {
    return vx::QuotePath(path, unquote);
  }
  static std::string ExtractFilePath(const std::string& path) { return vx::ExtractFilePath(path); }
  static std::string ExtractFileName(const std::string& path) { return vx::ExtractFileName(path); }

  // ---- special folders ----
  static std::string SpecialFolderName(int n);
  static std::string GetSpecialWindowsFolder(int n);
  static std::string GetProgramsFolder();
  static std::string GetDesktopFolder();
  static std::string GetLocalAppDataFolder();
  static std::string GetCommonAppDataFolder();
  static std::string GetUserTempFolder();
  static std::string GetTempFolder();

  // ---- files (platform/VxFileHelpers.h) ----
  // Size codes: size, -1 exists but cannot be opened that way, -2 not found.
  static int64_t GetFileSize(const std::string& path, FileAttrs* attrs, bool exclusive) {
    return vx::GetFileSize(path, attrs, exclusive);
  }
  static bool IsFileInUse(const std::string& path) { return vx::IsFileInUse(path); }
  // ExisteFichero / ExisteDirectorio: the file / folder exists.
  static bool ExisteFichero(const std::string& path) { return vx::ExisteFichero(path); }
  static bool ExisteDirectorio(const std::string& path) { return vx::ExisteDirectorio(path); }
  // Eliminar / EliminarDirectorio: deletes a file / an empty folder.
  // 0 deleted, 1 nothing to delete (folder: could not be removed), -1 failed.
  int Eliminar(const std::string& filePath) const;
  int EliminarDirectorio(const std::string& folderPath) const;
  std::string GetUndoFileName(const std::string& path) const;
  // Makes the backup of path in the undo folder under the first free name of
  // the same sequence: make(candidate) writes a new file of that name and
  // answers 1 made, 0 the name is taken (nothing written), -1 failed. Returns
  // the name made, "" when none. The next backup of the same name starts its
  // search after the names this one found taken or made.
  std::string MakeUndoFile(const std::string& path,
                           const std::function<int(const std::string&)>& make) const;
  static bool EnsureFolder(const std::string& path) { return vx::EnsureFolder(path); }
  std::string SelectWorkFolder(const std::string& first, const std::string& second, void* owner,
                               const std::string& title) const;
  std::string ChooseFolder(void* owner, const std::string& start, const std::string& title) const;

  // ---- registry ----
  static RegRoot ExtractRegistryRoot(std::string& keyPath);
  // GetApCodeDir: a program's installed folder, read from the registry store.
  static std::string GetApCodeDir(const std::string& keyPath, const std::string& valueName,
                                  bool parent);

  // ---- texts for the user ----
  static std::string GetMachineName();
  static std::string GetLoginName();
  // (common/VxUserTexts.h)
  static std::string FormatFileSize(int64_t size) { return vx::FormatFileSize(size); }
  static std::string NoSpaceText(const std::string& task) { return vx::NoSpaceText(task); }
  static int Percent(int64_t total, int64_t done) { return vx::Percent(total, done); }
  static void SetTextToFixedSizeLabel(const std::string& text, IVxFixedLabel* label, bool addDots);

 private:
  int Find(const std::string& name) const;
  // The search of GetUndoFileName and MakeUndoFile: take(candidate) answers
  // 1 taken for this backup, 0 in use, -1 failed; remember keeps the result.
  std::string SearchUndoName(const std::string& path,
                             const std::function<int(const std::string&)>& take,
                             bool remember) const;
  // Forgets what the undo name search knows about backups under folder.
  void ForgetUndoFiles(const std::string& folder) const;
  // Per backup name in its undo folder: how many names of its sequence (name,
  // name.0, name.1, ...) are known to exist, found in use or made by
  // MakeUndoFile; the search starts after them.
  mutable std::map<std::string, uint32_t> undoKnown_;
  std::vector<std::string> names_;
  std::vector<std::string> values_;
  IVxProgress* processComm_ = nullptr;
  IVxApplication* app_ = nullptr;
};

}  // namespace vx
