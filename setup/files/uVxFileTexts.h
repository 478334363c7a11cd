// The outcome texts of the file master's copy operation, as the user reads them.
#pragma once

namespace vx {

// One of the texts LastText holds when a copy answers Done without copying, so a skip by the
// version rule can be told from a real copy.
inline constexpr const char* kTextSkippedLower =
    "No se copia porque la versión a copiar es inferior.";
inline constexpr const char* kTextSkippedExists = "No se copia porque ya existe.";
// RestoreBackup sets this after putting a backup back, and also when mayBeDone finds the backup
// gone but the target already there.
inline constexpr const char* kTextRestored = "Restaurado.";
inline constexpr const char* kTextCopied = "Copiado.";
// Matches TVxCopyResult::NotWritten, where the target or its folder could not be written.
inline constexpr const char* kTextTargetNotWritten =
    "No se pudo copiar un archivo a reemplazar.\rAlgún componente puede estar en uso o "
    "protegido. Cierre programas o reinicie el sistema.";
inline constexpr const char* kTextSourceMissing =
    "El archivo de origen no existe, está en uso o está protegido.";
inline constexpr const char* kTextBackupFailed =
    "No se pudo hacer una copia de seguridad de un archivo a reemplazar.\rAlgún componente "
    "puede estar en uso o protegido. Cierre programas o reinicie el sistema.";
inline constexpr const char* kTextUnknownResult = "Valor de retorno desconocido.";
// Raised by Register and Unregister for a library without the registration function.
inline constexpr const char* kTextNotRegistrable = "El archivo no es registrable.";

}  // namespace vx
