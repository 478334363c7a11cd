// Shortcuts of installed programs: freedesktop desktop entries (launchers) in
// the programs menu or on the desktop, written whole or not at all.
#include <vector>

#include "common/VxError.h"
#include "files/uVxFileMaster.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

namespace {

// A value of the entry: backslash, line breaks and tabs escaped; blanks at
// either end written as "\s" so that readers do not trim them away.
std::string EscapeValue(const std::string& value) {
  const size_t first = value.find_first_not_of(' ');
  const size_t last = value.find_last_not_of(' ');
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == ' ' && (first == std::string::npos || i < first || i > last))
      out += "\\s";
    else
      out += c;
  }
  return out;
}

// One argument of Exec. A word with a reserved character (or none at all) is
// quoted, with '"', '`', '$' and '\' escaped inside the quotes; '%' is doubled
// so that it is never taken for a field code.
std::string ExecArgument(const std::string& word) {
  static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  const bool quote = word.empty() || word.find_first_of(kReserved) != std::string::npos;
  std::string out;
  for (char c : word) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  return quote ? "\"" + out + "\"" : out;
}

// The words of an argument text, as the started program receives them: blanks
// separate words, double quotes keep blanks inside one word and are dropped.
std::vector<std::string> ArgumentWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string DesktopEntry(const std::string& name, const std::string& target,
                         const std::string& iconFile, const std::string& workFolder,
                         const std::string& args) {
  std::string exec = ExecArgument(target);
  for (const std::string& word : ArgumentWords(args)) exec += " " + ExecArgument(word);
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeValue(name) + "\n";
  text += "Exec=" + EscapeValue(exec) + "\n";
  if (!workFolder.empty()) text += "Path=" + EscapeValue(workFolder) + "\n";
  if (!iconFile.empty()) text += "Icon=" + EscapeValue(iconFile) + "\n";
  return text;
}

// Writes text to a temporary file beside path and renames it over path, so
// that path holds either its old content or the whole new one.
bool WriteReplacing(const std::string& path, const std::string& text, uint32_t mode) {
  const std::string temp = TVxValidatorMaster::ExtractFilePath(path) + "." +
                           TVxValidatorMaster::ExtractFileName(path) + ".tmp";
  bool written = false;
  if (auto file = Platform().Open(temp, OpenMode::Write)) {
    const auto size = static_cast<int64_t>(text.size());
    written = file->Write(text.data(), size) == size;
    written = file->Close() && written;
  }
  if (written && Platform().SetMode(temp, mode) && Platform().Rename(temp, path)) return true;
  Platform().DeleteFile(temp);
  return false;
}

}  // namespace

void TVxFileMaster::CreateShortcut(const std::string& linkPath, const std::string& target,
                                   int /*iconIndex*/, const std::string& iconFile,
                                   int /*showCommand*/, const std::string& workFolder,
                                   const std::string& args) {
  const std::string path = linkPath + ".desktop";
  const std::string folder = TVxValidatorMaster::ExtractFilePath(path);
  if (!folder.empty()) TVxValidatorMaster::EnsureFolder(folder);
  const std::string text = DesktopEntry(TVxValidatorMaster::ExtractFileName(linkPath), target,
                                        iconFile, workFolder, args);
  if (!WriteReplacing(path, text, 0755))
    Raise("No se pudo crear el acceso directo \"" + path + "\".");
}

}  // namespace vx
