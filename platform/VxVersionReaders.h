// Readers of the version text carried by a program file, as pure functions
// over the file's bytes so they can be tested with built images. Both return
// "" for anything they cannot read, truncated or malformed files included.
#pragma once
#include <string>
#include <string_view>

namespace vx {

// "FileVersion" of a Windows PE image's version resource: the string table of
// the first language listed under VarFileInfo\Translation, else the first
// string table. UTF-16LE text is returned as UTF-8.
std::string ReadPeFileVersion(std::string_view image);

// Text of the ELF note with owner "VX" and type 1 (section ".note.vx.version",
// written into every binary we build), 32- or 64-bit, either byte order.
std::string ReadElfVersionNote(std::string_view image);

}  // namespace vx
