// The database update hook of a pack: the pack's "UpdateDLL.dll" reports the
// database version ("VersionBD") and brings the database up to date
// ("UpdateBD"). Texts handed to it are in the Windows code page.
#include <cstdint>
#include <cstring>

#include "common/VxText.h"
#include "files/uVxFileMaster.h"
#include "files/uVxLibrary.h"
#include "platform/VxPlatform.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

namespace {

// The library gets a buffer far larger than the six bytes of its contract,
// zeroed, so that a longer answer cannot run past it.
constexpr size_t kVersionBufferSize = 256;
constexpr size_t kVersionMaxChars = 6;

using TVersionFile = int32_t (*)(const char* database, char* version);
using TVersionServer = int32_t (*)(const char* database, const char* server, char* version);
using TUpdateAlone = int32_t (*)(const char* database);
using TUpdateFile = int32_t (*)(const char* database, const char* version);
using TUpdateServer = int32_t (*)(const char* database, const char* server, const char* version);

// The database of the run: a server database (name and server) or a file.
struct TVxDatabase {
  bool onServer = false;
  std::string name;    // MSDEDataBase, or appdb for a database file
  std::string server;  // ServerName, only for a server database
  std::string appdb;
};

TVxDatabase DatabaseOf(const TVxValidatorMaster& validator) {
  TVxDatabase db;
  const std::string msde = validator.GetVariable(kVarMsdeDataBase, true);
  db.appdb = Utf8ToCp1252(validator.GetVariable(kVarAppDb));
  db.onServer = !Trim(msde).empty();
  if (db.onServer) {
    db.name = Utf8ToCp1252(msde);
    db.server = Utf8ToCp1252(validator.GetVariable(kVarServerName));
  } else {
    db.name = db.appdb;
  }
  return db;
}

}  // namespace

std::string TVxFileMaster::FindUpdateLibrary() {
  const std::string folder =
      TVxValidatorMaster::PonerBarra(Validator().GetVariable(kVarUpdateTempPath, true));
  if (folder.empty()) return "";
  for (const std::string& name : Platform().ListFolder(folder))
    if (SameText(name, "UpdateDLL.dll") && !Platform().Stat(folder + name).isDirectory)
      return folder + name;
  return "";
}

std::string TVxFileMaster::GetDatabaseVersion() {
  try {
    const TVxDatabase db = DatabaseOf(Validator());
    TVxLibrary library(FindUpdateLibrary());
    if (!library.Loaded()) return "";
    char buffer[kVersionBufferSize] = {};
    int32_t answer = 0;
    if (db.onServer) {
      const auto versionBD = library.Function<TVersionServer>("VersionBD");
      if (!versionBD) return "";
      answer = versionBD(db.name.c_str(), db.server.c_str(), buffer);
    } else {
      const auto versionBD = library.Function<TVersionFile>("VersionBD");
      if (!versionBD) return "";
      answer = versionBD(db.name.c_str(), buffer);
    }
    if (answer != 1) return "";
    const std::string version =
        Cp1252ToUtf8(std::string(buffer, strnlen(buffer, kVersionMaxChars)));
    return TVxValidatorMaster::VersionValida(version) ? version : "";
  } catch (...) {
    return "";
  }
}

int TVxFileMaster::UpdateDatabase(const std::optional<std::string>& targetVersion) {
  try {
    const TVxDatabase db = DatabaseOf(Validator());
    TVxLibrary library(FindUpdateLibrary());
    if (!library.Loaded()) return -1;
    int32_t answer = 0;
    if (!targetVersion) {
      const auto updateBD = library.Function<TUpdateAlone>("UpdateBD");
      if (!updateBD) return -1;
      answer = updateBD(db.appdb.c_str());
    } else if (db.onServer) {
      const auto updateBD = library.Function<TUpdateServer>("UpdateBD");
      if (!updateBD) return -1;
      answer = updateBD(db.name.c_str(), db.server.c_str(), Utf8ToCp1252(*targetVersion).c_str());
    } else {
      const auto updateBD = library.Function<TUpdateFile>("UpdateBD");
      if (!updateBD) return -1;
      answer = updateBD(db.name.c_str(), Utf8ToCp1252(*targetVersion).c_str());
    }
    return answer == 1 ? 1 : -1;
  } catch (...) {
    return -1;
  }
}

}  // namespace vx
