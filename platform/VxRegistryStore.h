// The file-backed registry store: one text file per root in the format of a
// registry export, read without a lock and rewritten whole under a lock.
//
// Files: HKLM.reg, HKCU.reg, HKCR.reg, HKCC.reg, HKUS.reg, all in
// $VX_REGISTRY_DIR when it is set. Unset, HKCU.reg lives in the user's
// $XDG_DATA_HOME/brevant/registry (~/.local/share/brevant/registry) and the
// machine roots in /var/lib/brevant/registry, so a user without rights there
// fails a machine-wide write the way a registry write without rights fails.
//
// Format (UTF-8; a UTF-8 BOM or a UTF-16LE export with BOM is read too):
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Brevant]
//   "Name"="text with \\ and \" escaped"
//   @="default value"
//   "Count"=dword:0000000a
// Text with line breaks or other control characters is written as hex(1):
// (UTF-16LE bytes, as an export writes it). Key and value names compare
// without ASCII case and keep the spelling of their first creation. Values of
// types we never write (binary, multi-string, ...) are kept as they are.
//
// Writes take an exclusive flock on "<file>.lock" beside the file, read the
// file again, change it, write a temporary file in the same folder, fsync it
// and rename it over the old one: readers see the old or the new file, never
// half a file.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/VxPlatform.h"

namespace vx {

// One line of a key's block: a value, or a line kept as it was (a comment).
struct RegEntry {
  bool isValue = true;
  std::string name;  // "" = default value ("@")
  std::string data;  // the text after "=" as in the file, or the verbatim line
};

struct RegSection {
  std::string path;  // full key path as written, "HKEY_LOCAL_MACHINE\Software\X"
  std::vector<RegEntry> entries;
};

struct RegDocument {
  std::vector<RegSection> sections;

  RegSection* FindSection(std::string_view path);  // path compared without case
  RegEntry* FindValue(RegSection& section, std::string_view name);
  bool KeyExists(std::string_view path) const;  // the key itself or any key below it
  // The key's section, created (with its missing parents) when absent; new
  // parts of the path take the spelling of the existing parents.
  RegSection& EnsureSection(std::string_view path);
  bool DeleteKey(std::string_view path);  // with every key below it
};

// Text <-> document.
RegDocument ParseRegText(std::string_view text);
std::string FormatRegText(const RegDocument& doc);
// Right-hand side of a value line holding text.
std::string EncodeRegString(std::string_view value);
// Text of a value's data ("..." strings, hex(1)/hex(2) text, dword and qword
// as decimal); false for other types.
bool DecodeRegData(std::string_view data, std::string& value);

// "HKEY_LOCAL_MACHINE" and so on.
const char* RegRootName(RegRoot root);
// Full key path: root name + "\" + key with empty parts dropped.
std::string RegFullPath(RegRoot root, std::string_view key);
// The file that holds a root (see the top of this file).
std::string RegistryFilePath(RegRoot root);

// Reads a file's document; false when it exists but cannot be read. A
// missing file gives an empty document.
bool LoadRegFile(const std::string& file, RegDocument& doc);
// Locked read-change-write of a file. change returns false to leave the file
// as it is; the result is false then, and when the file cannot be written.
bool UpdateRegFile(const std::string& file, const std::function<bool(RegDocument&)>& change);

}  // namespace vx
