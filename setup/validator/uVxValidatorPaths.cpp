// The program's own path and name, and the special folders of the system.
// The path rules (folder endings, parts, quoting) are common/VxPaths.h.
#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxApplication.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

// Takes the executable's path from the application object when there is one, otherwise from the
// platform. It keeps only the folder part, and PonerBarra gives that folder its ending.
std::string TVxValidatorMaster::GetProgramPath() const {
  return PonerBarra(ExtractFilePath(app_ ? app_->ExeName() : Platform().ExecutablePath()));
}

// Uses the same source as GetProgramPath, but keeps only the trimmed file name. Everything from
// the last dot on is removed, so "setup.tar.exe" gives "setup.tar", and a name with no dot is
// returned whole.
std::string TVxValidatorMaster::GetProgramName() const {
  std::string name = Trim(ExtractFileName(app_ ? app_->ExeName() : Platform().ExecutablePath()));
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// ---- special folders ----

std::string TVxValidatorMaster::SpecialFolderName(int n) {
  static const struct {
    int number;
    const char* name;
  } kNames[] = {
      {0, "Escritorio"},
      {1, "Internet"},
      {2, "Programas"},
      {3, "Controles"},
      {4, "Impresoras"},
      {5, "Mis documentos"},
      {6, "Favoritos"},
      {7, "Inicio"},
      {8, "Documentos Recientes"},
      {9, "Enviar a"},
      {10, "BitBucket"},
      {11, "Menú Inicio"},
      {16, "Escritorio"},
      {17, "Discos"},
      {18, "Red"},
      {19, "Entorno de Red"},
      {20, "Fuentes"},
      {21, "Plantillas"},
      {22, "Menú Inicio Común"},
      {23, "Programas Común"},
      {24, "Inicio Común"},
      {25, "Escritorio Común"},
      {26, "Datos de aplicaciones"},
      {27, "Grupo de Impresión"},
      {29, "Inicio Alternativo"},
      {30, "Inicio Alternativo Común"},
      {31, "Favoritos Común"},
      {32, "Cache de Internet"},
      {33, "Cookies de Internet"},
      {34, "Historial de Internet"},
  };
  // Linear lookup over the table. Numbers missing from it (12 to 15, 28, 35 and up) fall through
  // to a generic text, so 13 gives "número 13".
  for (const auto& e : kNames)
    if (e.number == n) return e.name;
  return "número " + std::to_string(n);
}

std::string TVxValidatorMaster::GetSpecialWindowsFolder(int n) {
  return Named("GetSpecialWindowsFolder", [&] {
    // Numbers below 50 are shell folders and are returned exactly as the platform gives them, with
    // no ending added. An empty answer raises an error that carries the readable name from
    // SpecialFolderName.
    if (n < 50) {
      const std::string folder = Platform().ShellFolder(n);
      if (folder.empty())
        Raise("No se pudo obtener el directorio estándar " + SpecialFolderName(n) + ".");
      return folder;  // as the system gives it
    }
    // 50 selects the Windows folder; any other number of 50 or more, such as the 51 used by the
    // zip library check, selects the system folder. A result that is blank after trimming raises
    // an error.
    const bool windows = n == 50;
    const std::string folder = windows ? Platform().WindowsFolder() : Platform().SystemFolder();
    if (Trim(folder).empty())
      Raise(std::string("No se pudo obtener el directorio de ") +
            (windows ? "Windows." : "Sistema de Windows."));
    return PonerBarra(folder);
  });
}

namespace {

// A folder of the platform, or "" when it fails.
template <class F>
std::string FolderOrEmpty(F&& get) {
  // Any exception thrown by get() or by PonerBarra is swallowed and turned into an empty string.
  // Callers test for emptiness, not for exceptions.
  try {
    return PonerBarra(get());
  } catch (...) {
    return std::string();
  }
}

// A folder of the platform, or the Windows folder when it fails or is unknown.
template <class F>
std::string FolderOrWindows(F&& get) {
  // The Windows folder is tried only when the first lookup gave an empty result. That fallback
  // goes through FolderOrEmpty as well, so it can still end up empty.
  std::string folder = FolderOrEmpty(std::forward<F>(get));
  return folder.empty() ? FolderOrEmpty([] { return Platform().WindowsFolder(); }) : folder;
}

}  // namespace

// Programs and desktop folders have no fallback: a failure gives "".
std::string TVxValidatorMaster::GetProgramsFolder() {
  return FolderOrEmpty([] { return Platform().ProgramsFolder(); });
}

std::string TVxValidatorMaster::GetDesktopFolder() {
  return FolderOrEmpty([] { return Platform().DesktopFolder(); });
}

std::string TVxValidatorMaster::GetLocalAppDataFolder() {
  return FolderOrWindows([] { return Platform().LocalAppDataFolder(); });
}

std::string TVxValidatorMaster::GetCommonAppDataFolder() {
  return FolderOrWindows([] { return Platform().CommonAppDataFolder(); });
}

// Nothing here catches errors, so a failure in TempFolder reaches the caller. This call and
// GetTempFolder differ only in the formatting applied to the same platform folder.
std::string TVxValidatorMaster::GetUserTempFolder() {
  return GetBeautifulPath(Platform().TempFolder());
}

std::string TVxValidatorMaster::GetTempFolder() { return PonerBarra(Platform().TempFolder()); }

}  // namespace vx
