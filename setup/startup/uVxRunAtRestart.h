// The run-at-next-logon entry written before a restart: an XDG autostart
// desktop file named after the program code, which removes itself when it runs.
#pragma once
#include <string>
#include <vector>

namespace vx {

// One argument of a desktop entry's Exec key, quoted and escaped.
std::string DesktopExecArg(const std::string& arg);
// Content of the desktop file that runs program with args and deletes desktopFile.
std::string RunOnceDesktopEntry(const std::string& name, const std::string& desktopFile,
                                const std::string& program, const std::vector<std::string>& args);
// Writes AutostartFolder() + name + ".desktop" for the command line (first word
// the program). False when it could not be written.
bool WriteRunAtRestart(const std::string& name, const std::string& commandLine);

}  // namespace vx
