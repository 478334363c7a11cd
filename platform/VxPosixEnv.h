// Environment look-ups shared by the POSIX platform: VX_* overrides, the home
// folder and the XDG base folders.
#pragma once
#include <string>

namespace vx {

// The variable's value, "" when unset.
std::string EnvValue(const char* name);
// path with one "/" at the end ("" stays "").
std::string WithSlash(const std::string& path);
// VX_HOME_DIR, else $HOME, else the password database entry; ends with "/".
std::string HomeFolder();
// An XDG base folder: $xdgVar when set (and VX_HOME_DIR is not, so a sandboxed
// run never leaks into the real home), else HomeFolder() + homeRelative.
std::string XdgFolder(const char* xdgVar, const char* homeRelative);

}  // namespace vx
