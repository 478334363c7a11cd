// Small file services of the file master: the program's version file (with
// undo), file name extensions and the existence test.
#include "common/VxError.h"
#include "common/VxText.h"
#include "files/uVxFileMaster.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

namespace {

bool ReadWholeFile(const std::string& path, std::string& content) {
  auto file = Platform().Open(path, OpenMode::Read);
  if (!file) return false;
  char buffer[4096];
  int64_t n = 0;
  while ((n = file->Read(buffer, sizeof buffer)) > 0)
    content.append(buffer, static_cast<size_t>(n));
  file->Close();
  return n == 0;
}

}  // namespace

int TVxFileMaster::WriteVersionFile(const std::string& path, const std::string& firstLine,
                                    IVxUndoJournal* journal,
                                    const std::optional<std::string>& secondLine) {
  if (journal) {
    std::string content;
    if (!ReadWholeFile(path, content))
      Raise("No se pudo leer el archivo de versión \"" + path + "\".");
    const std::vector<std::string> lines = SplitLines(DecodeToolText(content));
    const std::string old1 = lines.empty() ? "" : Trim(lines[0]);
    const std::string old2 = lines.size() < 2 ? "" : Trim(lines[1]);
    // Journaled before the file changes, so that a write that fails half way
    // is put back by the undo as well.
    journal->Add(kJournalModVer, JournalModVerParams(old1, old2, path));
  }
  std::string text = firstLine + "\r\n";
  if (secondLine) text += *secondLine + "\r\n";
  if (!ReplaceFileContent(path, text, journal))
    Raise("No se pudo escribir el archivo de versión \"" + path + "\".");
  return 1;
}

std::string TVxFileMaster::ChangeExtension(const std::string& path, const std::string& extension) {
  std::string result = Trim(path);
  const size_t nameStart = result.rfind('/') == std::string::npos ? 0 : result.rfind('/') + 1;
  const size_t dot = result.rfind('.');
  if (dot != std::string::npos && dot >= nameStart) {
    const std::string current = Trim(result.substr(dot));
    if (!current.empty()) result.resize(result.size() - current.size());
  }
  return result + "." + extension;
}

bool TVxFileMaster::FileExist(const std::string& path) {
  return Named("FileExist", [&] {
    if (!validator_) Raise("ValidatorMaster no definido");
    // A file that exists but cannot be opened still exists.
    return TVxValidatorMaster::GetFileSize(path, nullptr, false) != -2;
  });
}

}  // namespace vx
