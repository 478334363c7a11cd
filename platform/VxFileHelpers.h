// File and folder helpers over the platform, shared by both programs: size
// codes and existence, creating a folder path, the spelling a folder has on
// disk, and the versions that files carry. The pure path and version rules
// they build on are common/VxPaths.h and common/VxVersions.h.
#pragma once
#include <cstdint>
#include <string>

#include "platform/VxPlatform.h"

namespace vx {

// Size of a file (a "*" or "?" mask takes its first match): the size, -1 when
// it exists but cannot be opened that way (exclusive: not held by a running
// program either), -2 when it is not found. attrs, when given, receives what
// was found.
int64_t GetFileSize(const std::string& path, FileAttrs* attrs, bool exclusive);

// Is the file held by a running program (or not readable)?
bool IsFileInUse(const std::string& path);

// ExisteFichero: does path (file or folder; a mask: any match) exist?
bool ExisteFichero(const std::string& path);

// ExisteDirectorio: is path an existing folder?
bool ExisteDirectorio(const std::string& path);

// Creates every missing folder of path; true when the folder exists at the end.
bool EnsureFolder(const std::string& path);

// GetBeautifulPath: the long form of a folder path with its trailing "/" (links
// of existing parts resolved); "" stays "".
std::string GetBeautifulPath(const std::string& path);

// DirectoriosIguales: do a and b name the same folder (long forms compared
// without case)?
bool DirectoriosIguales(const std::string& a, const std::string& b);

// The file version a file carries, dotted ("6.0.1 (build)" and "6,0,1" give
// "6.0.1"); "" when it carries none.
std::string GetFileVersion(const std::string& path);

// The application version on the first line of a version file, in normal form
// with a one-digit minor part read as tenths ("5.1" -> "05.10"); "" when the
// file cannot be read or holds no version.
std::string ReadVersionFromFile(const std::string& path);

}  // namespace vx
