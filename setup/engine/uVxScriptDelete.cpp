// DELETE: deletes the files of a mask, saving each one first, and the folders
// it empties.
//
//   DELETE path-with-mask [<RECURSIVE>] [<REBOOT>]
//   journal (written by the file master's DeleteDirectory):
//        COPY "backup" "file"   each file deleted: undone by COPY
//   and its own undo, of the journal line DELETE "target" that a COPY writes for
//   each file it adds.
#include <optional>

#include "common/VxError.h"
#include "common/VxText.h"
#include "core/uVxFormCodes.h"
#include "engine/uVxScript.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileWalk.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

namespace {

struct TDeleteLine {
  std::string path;
  bool recursive, reboot;
};

TDeleteLine ParseDeleteLine(TVxValidatorMaster& v, const std::string& args) {
  std::vector<std::string> tokens = SplitCommandLine(args);
  TDeleteLine line;
  line.recursive = ExtractOption(v, kOptionRecursive, tokens);
  line.reboot = ExtractOption(v, kOptionReboot, tokens);
  if (tokens.size() != 1) RaiseBadArguments(args);
  line.path = PrepareScriptToken(v, tokens[0], true, true);
  if (line.path.empty()) RaiseBadArguments(args);
  return line;
}

}  // namespace

TScriptResult TVxScriptRunner::RunDeleteCommand(const std::string& args, bool undo) {
  return Named("RunDeleteCommand", [&] {
    if (undo) {
      const std::optional<std::string> target = ReadJournalDelete(args);
      if (!target || target->empty()) RaiseBadArguments(args);
      SetMode(pmProgress);
      return DeleteAddedFile(*target);
    }
    const TDeleteLine line = ParseDeleteLine(ctx_.validator(), args);
    if (line.reboot) ctx_.SetRebootRequired();
    ShowAction("Eliminando archivos antiguos...", akDelete);
    SetProgress(0);
    ShowStatus("Iniciando...");
    SetMode(pmProgress);
    return RunStep([&] {
      ctx_.fileMaster().DeleteDirectory(ResolveMaskPathNoCase(line.path), true, true,
                                        ctx_.journal(), line.recursive);
      return true;
    });
  });
}

// Undo of "DELETE target": the file that the pack added goes, exactly that
// name (no mask: another file differing only in case is not touched), and its
// folder goes too when the file was the last thing in it; so do the folders
// above it that the pack's copies created and that are now left empty.
TScriptResult TVxScriptRunner::DeleteAddedFile(const std::string& path) {
  TVxValidatorMaster& v = ctx_.validator();
  return RunStep([&] {
    // The new content that was waiting to replace it goes too.
    const std::string temp = TVxFileMaster::TempName(path);
    if (Platform().Stat(temp).exists && !Platform().DeleteFile(temp)) {
      SetLastText("No se pudo eliminar el archivo \"" + temp + "\".");
      return false;
    }
    if (v.Eliminar(path) == -1) {
      SetLastText("No se pudo eliminar el archivo \"" + path + "\".");
      return false;
    }
    const IVxUndoJournal* journal = ctx_.journal();
    std::string folder = TVxValidatorMaster::QuitarBarra(TVxValidatorMaster::ExtractFilePath(path));
    for (bool parent = true; !folder.empty(); parent = false) {
      if (!parent && !(journal && journal->IsCreatedFolder(folder))) break;
      // A folder that is gone already was removed by an undo that was
      // interrupted after it: the folders above it are still looked at.
      if (TVxValidatorMaster::ExisteDirectorio(folder) &&
          (!Platform().ListFolder(folder).empty() || v.EliminarDirectorio(folder) != 0))
        break;
      folder = TVxValidatorMaster::QuitarBarra(TVxValidatorMaster::ExtractFilePath(folder));
    }
    return true;
  });
}

}  // namespace vx
