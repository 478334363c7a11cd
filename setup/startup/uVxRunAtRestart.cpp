// The run-at-next-logon entry of the update program.
#include "startup/uVxRunAtRestart.h"

#include "common/VxText.h"
#include "engine/uVxCommandLine.h"
#include "platform/VxPlatform.h"

namespace vx {

// A backslash ends up as four backslashes and a double quote as two backslashes followed by the
// quote; line breaks become blanks because each key of the entry is one line.
std::string DesktopExecArg(const std::string& arg) {
  // Inside a quoted argument '"', '`', '$' and '\' take a backslash; the value
  // itself is a string, whose own escaping doubles every backslash; "%" is "%%".
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
    if (c == '\\')
      out += "\\\\";
    else if (c == '%')
      out += "%%";
    else if (c == '\n' || c == '\r')
      out += ' ';
    else
      out += c;
  }
  return out + "\"";
}

std::string RunOnceDesktopEntry(const std::string& name, const std::string& desktopFile,
                                const std::string& program, const std::vector<std::string>& args) {
  // The shell script removes $0, which is the desktop file itself, and then replaces the shell
  // with the program and its arguments, so the entry runs only once.
  std::string exec = "sh -c " + DesktopExecArg("rm -f -- \"$0\"; exec \"$@\"") + " " +
                     DesktopExecArg(desktopFile) + " " + DesktopExecArg(program);
  for (const std::string& a : args) exec += " " + DesktopExecArg(a);
  return "[Desktop Entry]\nType=Application\nName=" + ReplaceAll(name, "\n", " ") +
         "\nExec=" + exec + "\nTerminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
}

bool WriteRunAtRestart(const std::string& name, const std::string& commandLine) {
  const std::vector<std::string> words = SplitCommandLine(commandLine);
  const std::string folder = Platform().AutostartFolder();
  // A name containing "/" could place the file outside the autostart folder, so it is refused,
  // just like an empty command line or an unknown folder.
  if (words.empty() || folder.empty() || name.find('/') != std::string::npos) return false;
  std::vector<std::string> args;
  for (size_t i = 1; i < words.size(); ++i) args.push_back(UnquoteWord(words[i]));
  const std::string path = folder + name + ".desktop";
  const std::string text = RunOnceDesktopEntry(name, path, UnquoteWord(words[0]), args);
  Platform().CreateFolder(folder);
  auto file = Platform().Open(path, OpenMode::Write);
  if (!file) return false;
  const bool written = file->Write(text.data(), static_cast<int64_t>(text.size())) ==
                       static_cast<int64_t>(text.size());
  // The file counts as written only when every byte was written and the close succeeded.
  return file->Close() && written;
}

}  // namespace vx
