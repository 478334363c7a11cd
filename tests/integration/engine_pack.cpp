// The engine finding and applying real packs from folders: a chain of packs
// found where the user points (with and without the copy box, in subfolders),
// packs that fail their check, a script that fails half way, the program lock
// held by a running program, a database moved on by someone else, and cancels
// during the extraction and during the script. Each failure leaves the
// installation exactly as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/VxError.h"
#include "support/VxEngineRun.h"
#include "support/VxPacks.h"

using namespace vx;
using namespace vxtest;
namespace fs = std::filesystem;

namespace {

// The installation's pack password, set through InstalledRun; every pack built here uses it,
// except the "wrong password" case, which passes "Otra" so the check fails.
const char* const kPassword = "Prueba-Clave.Pack_02";

// Script lines of the packs built here.
const std::string kCopyServer =
    "Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>";
// The server copy is tagged ServerOnly. In the database test, this is the line whose effect is
// missing when the server side is not updated: prog stays at 05.10 while puesto.cfg moves on.
const std::string kCopyClient = "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>";

// Builds the files of a pack at version that needs required installed. The script always copies
// Server then Client, then runs the extra lines, then ModVer= last. For example,
// PackFiles("05.12", "05.11", {Delete...}) gives Copy(ServerOnly), Copy, Delete, ModVer=.
TPackFiles PackFiles(const std::string& version, const std::string& required,
                     std::vector<std::string> extra = {}) {
  std::vector<std::string> script = {kCopyServer, kCopyClient};
  script.insert(script.end(), extra.begin(), extra.end());
  // ModVer= comes after every copy and extra line, so the version file changes only once the
  // pack's other steps have run.
  script.push_back("ModVer=");
  return {{"Info.ini", InfoIni(version, required, script)},
          {"Server/prog", "programa " + version},
          {"Server/informes/mensual.txt", "informe " + version},
          {"Client/puesto.cfg", "puesto " + version}};
}

// An installed program at 05.10 and a folder of packs, driven by the engine.
struct PackRun : InstalledRun {
  // A fresh folder per run. The tests answer the folder question with it, so only the packs made
  // by this run can be found.
  std::string packs = MakeTempDir("paquetes");

  // Connection [LOCAL] makes the run look for packs in a folder.
  // OnlyAVersionAboveTheInstalledOneIsNew switches it to [INTERNET] to use the site query instead.
  explicit PackRun(const std::string& serverVer = "05.10", const std::string& clientVer = "05.10")
      : InstalledRun(serverVer, clientVer, kPassword) {
    engine.ValidatorMaster()->SetVariable("Connection", "[LOCAL]");
    // mensual.txt is replaced by every pack's recursive copy. viejo.txt is removed by the Delete
    // line of the 05.12 pack or the failing script. Together they give a copy over an existing
    // file and a deletion for the undo to restore.
    WriteFile(server + "informes/mensual.txt", "informe 05.10");
    WriteFile(server + "informes/viejo.txt", "informe viejo");
  }

  // relative may hold subfolders, such as "2025/enero/NM0511.zip". maker lets the chain test vary
  // the tool the zip is built with.
  void Pack(const std::string& relative, const TPackFiles& files,
            TPackMaker maker = TPackMaker::InfoZip) {
    MakePack(packs + relative, files, kPassword, maker);
  }
  // Every file of the installation with its content (the undo folder aside).
  std::map<std::string, std::string> Snapshot() const {
    // Keys are paths relative to root, so two snapshots are equal only with the same files and the
    // same contents. Only regular files count, so an empty new folder is invisible here and must
    // be checked on its own.
    std::map<std::string, std::string> files;
    for (const std::string& top : {server, client})
      for (const auto& e : fs::recursive_directory_iterator(top)) {
        const std::string path = e.path().string();
        // Backups in the undo folder are left out because they are not part of the installation;
        // the chain test checks separately that the folder ends empty.
        if (e.is_regular_file() && path.find("/UpdateUndo/") == std::string::npos)
          files[path.substr(root.size())] = ReadFile(path);
      }
    return files;
  }
  // Cancels as soon as the window shows a call that starts with prefix.
  void CancelAt(const std::string& prefix) {
    // Keeps the existing pump, which answers the queued questions, and runs it before looking for
    // the call. The IsCancelled check makes UserCancel happen only once, although form.calls is
    // scanned from the start on every pump.
    auto answer = app.onPump;
    app.onPump = [this, answer, prefix] {
      answer();
      for (const auto& call : form.calls)
        if (call.rfind(prefix, 0) == 0 && !engine.IsCancelled()) engine.UserCancel(true);
    };
  }
};

TEST(EnginePackTest, AChainOfPacksIsFoundInAFolderAndApplied) {
  struct Case {
    const char* name;
    std::string pack511, pack512;  // where the packs lie in the folder
    bool copyBox;
    TPackMaker maker;
  };
  const std::vector<Case> cases = {
      {"side by side", "NM0511.zip", "NM0512.zip", false, TPackMaker::InfoZip},
      {"side by side, copied into the updates folder", "NM0511.zip", "NM0512.zip", true,
       TPackMaker::InfoZip},
      {"in subfolders", "2025/enero/NM0511.zip", "2025/febrero/NM0512.zip", false,
       TPackMaker::PackBuilder},
      {"in subfolders, copied", "a/NM0511.zip", "b/c/NM0512.zip", true, TPackMaker::Component},
      {"names in other case", "nm0511.ZIP", "Nm0512.Zip", false, TPackMaker::InfoZip},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackRun run;
    // Both packs use the case's maker and location. 05.12 needs 05.11, which needs the installed
    // 05.10, so both must be found and applied in order.
    run.Pack(c.pack511, PackFiles("05.11", "05.10"), c.maker);
    run.Pack(c.pack512,
             PackFiles("05.12", "05.11", {"Delete(ServerOnly)=\"<ServerDir>informes\\viejo.txt\""}),
             c.maker);
    // Prefixing kCopyMarker answers with the copy box ticked. The packs are then expected under
    // root + "packs/" by their file names alone, even when they came from subfolders.
    run.answers = {(c.copyBox ? std::string(kCopyMarker) : "") + run.packs};

    EXPECT_EQ(run.engine.RunProcess(), rcUpdated) << run.engine.V("LastText");
    EXPECT_EQ(run.engine.V("LastText"),
              "El programa Nóminas se ha actualizado de la versión 05.10, a la versión 05.12.");
    EXPECT_EQ(run.Questions(), 1);  // the folder given once serves the whole chain
    // Every pack updated the server side too, not only the first one.
    EXPECT_EQ(ReadFile(run.server + "prog"), "programa 05.12");
    EXPECT_FALSE(Exists(run.server + "informes/viejo.txt"));
    EXPECT_EQ(ReadFile(run.client + "puesto.cfg"), "puesto 05.12");
    // Written by the ModVer of the last pack in the chain, so it shows 05.12, not 05.11.
    EXPECT_EQ(ReadFile(run.server + "version.txt"), "05.12\r\n15/01/2025\r\n");
    EXPECT_EQ(run.engine.V("ServerVer"), "05.12");
    EXPECT_EQ(run.engine.V("ClientVer"), "05.12");
    const std::string updates = run.root + "packs/";
    EXPECT_EQ(Exists(updates + fs::path(c.pack511).filename().string()), c.copyBox);
    EXPECT_EQ(Exists(updates + fs::path(c.pack512).filename().string()), c.copyBox);
    // Extraction folders and backups are gone.
    EXPECT_FALSE(
        Exists(TVxFileMaster::ExtractBaseFolder() + fs::path(c.pack511).filename().string()));
    EXPECT_TRUE(fs::is_empty(run.client + "UpdateUndo"));
  }
}

TEST(EnginePackTest, PacksThatFailTheirCheckBringTheQuestionBackAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(PackRun&)> make;
    std::string reason;  // shown under "Error al comprobar la actualización."
  };
  // The process id keeps this name apart from other test processes that share the extraction base
  // folder.
  const std::string outside = "fuera-" + std::to_string(getpid()) + ".txt";
  const std::vector<Case> cases = {
      {"wrong password",
       [](PackRun& r) { MakePack(r.packs + "NM0511.zip", PackFiles("05.11", "05.10"), "Otra"); },
       "El archivo de actualización NM0511.zip tiene otra contraseña."},
      {"damaged pack",
       [](PackRun& r) {
         TPackFiles files = PackFiles("05.11", "05.10");
         files["Server/grande.bin"] = Noise(200000, 3);
         r.Pack("NM0511.zip", files);
         Damage(r.packs + "NM0511.zip");
       },
       "El archivo de actualización NM0511.zip está dañado."},
      {"an entry that leaves its folder",
       [&](PackRun& r) { MakeClimbingPack(r.packs + "NM0511.zip", outside); },
       "El archivo de actualización NM0511.zip contiene nombres que salen de su carpeta."},
      {"an information file of another version",
       [](PackRun& r) { r.Pack("NM0511.zip", PackFiles("05.13", "05.10")); },
       "El Info.ini del archivo de actualización NM0511.zip describe la versión 05.13."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackRun run;
    c.make(run);
    const auto before = run.Snapshot();
    // Only one answer is queued. Questions() is 2: the first question and the one brought back by
    // the failed check, which gets no answer, so the run ends cancelled.
    run.answers = {run.packs};
    EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
    EXPECT_EQ(run.Questions(), 2);
    EXPECT_EQ(run.engine.V("lblMsgPre"),
              "Error al comprobar la actualización.\r" + c.reason +
                  "\rPor favor, seleccione como desea obtener la actualización.");
    EXPECT_EQ(run.Snapshot(), before);
    // The climbing entry must not have been written next to the extraction folders.
    EXPECT_FALSE(Exists(TVxFileMaster::ExtractBaseFolder() + outside));
    // The 05.13 named by the pack's Info.ini must not enter the version list.
    EXPECT_EQ(run.engine.VersionMaster()->GetVersionNode("05.13"), nullptr);
  }
}

TEST(EnginePackTest, AScriptThatFailsHalfWayIsUndoneExactly) {
  struct Case {
    const char* name;
    std::string badLine;
    std::string error;  // raised by the run ("" = a plain failure)
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"unknown command", "Romper=todo", "", "Comando de script desconocido (Romper=todo)."},
      {"program that cannot start", "Execute=\"<ServerDir>no-existe\"", "",
       "Error al ejecutar programa interno de actualización."},
      {"wrong arguments", "Copy=\"<ServerDir>solo-uno\"",
       "RunProcess: StartProcess: UpdatePack: RunScript: RunCopyCommand: Los parámetros del "
       "comando no son correctos (\"<ServerDir>solo-uno\").",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackRun run;
    // The failing line comes after every kind of change: copies over files,
    // new files and folders, a deletion and the version file.
    TPackFiles files = PackFiles(
        "05.11", "05.10",
        {"Delete(ServerOnly)=\"<ServerDir>informes\\viejo.txt\"", "ModVer=05.11", c.badLine});
    // This adds a new folder to the installation. Snapshot ignores empty folders, so the folder's
    // removal is checked directly below.
    files["Client/nuevo/extra.txt"] = "nuevo";
    run.Pack("NM0511.zip", files);
    const auto before = run.Snapshot();
    run.answers = {run.packs};
    // The first two cases end with rcError and a LastText that starts with the reason. The
    // argument error is raised as an EVxError whose text names the chain of calls that reached it.
    if (c.error.empty()) {
      EXPECT_EQ(run.engine.RunProcess(), rcError);
      EXPECT_EQ(run.engine.V("LastText")
                    .rfind("La actualización 05.11 no se ha podido aplicar "
                           "correctamente.\rError: " +
                               c.reason + "\r",
                           0),
                0u)
          << run.engine.V("LastText");
    } else {
      try {
        run.engine.RunProcess();
        ADD_FAILURE() << "no error";
      } catch (const EVxError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
    }
    EXPECT_EQ(run.Snapshot(), before);
    EXPECT_FALSE(Exists(run.client + "nuevo"));
    EXPECT_EQ(run.engine.V("ClientVer"), "05.10");
    // Confirms that the undo ran, besides its effect on the files.
    EXPECT_TRUE(run.form.Has("status:Actualización deshecha correctamente."));
  }
}

// A program holding its lock file, in another process, as it does while running.
class RunningProgram {
 public:
  // The child takes the lock and reports through the pipe with one byte, 'y' or 'n'. The parent
  // blocks in read until then, so when held() is true the lock is already taken by another
  // process.
  explicit RunningProgram(const std::string& lockFile) {
    int fds[2];
    // If the pipe cannot be made, pid_ stays -1 and held_ false, and the destructor does nothing.
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      auto lock = PosixPlatform().HoldProgramLock(lockFile);
      char c = lock ? 'y' : 'n';
      if (write(fds[1], &c, 1) != 1) _exit(1);
      // The child stays alive, holding the lock, until the destructor's SIGKILL.
      pause();
      _exit(0);
    }
    char c = 0;
    held_ = read(fds[0], &c, 1) == 1 && c == 'y';
    close(fds[0]);
    close(fds[1]);
  }
  ~RunningProgram() {
    // The child is killed and reaped, so the lock is released when the object goes out of scope.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST(EnginePackTest, AProgramInUseIsNotUpdated) {
  PackRun run;
  run.Pack("NM0511.zip", PackFiles("05.11", "05.10"));
  const auto before = run.Snapshot();
  RunningProgram program(run.server + "prog.lock");
  ASSERT_TRUE(program.held());
  run.answers = {run.packs};
  EXPECT_EQ(run.engine.RunProcess(), rcError);
  EXPECT_EQ(
      run.engine.V("LastText")
          .rfind("La actualización requiere bloquear el programa para todos los usuarios, si "
                 "embargo no se pudo bloquear porque hay como mínimo un programa en ejecución.\r",
                 0),
      0u)
      << run.engine.V("LastText");
  EXPECT_TRUE(run.form.Has("status:No se puede bloquear."));
  // The recording platform shows the run waited five times, 350 each, before giving up on the
  // lock.
  EXPECT_EQ(run.platform.sleeps, std::vector<int>(5, 350));
  EXPECT_EQ(run.Snapshot(), before);
  EXPECT_FALSE(run.form.Has("action:Deshaciendo actualización...#0"));  // nothing to undo
}

TEST(EnginePackTest, TheDatabaseDecidesWhoUpdatesTheServerSide) {
  const std::string library = FixturePath("vxfix_db_file");
  // The fixture library is built apart from these tests; it stands in for the database library
  // shipped in the pack.
  ASSERT_TRUE(Exists(library)) << "build the fixture libraries first";
  struct Case {
    const char* name;
    std::string database;  // version the database reports
    bool serverUpdated;
    std::string serverVer;
    std::string calls;  // of the library
  };
  const std::vector<Case> cases = {
      {"at the server version: locked and updated", "05.10", true, "05.11",
       "VersionBD [prog.db]\nUpdateBD [prog.db] [05.11]\n"},
      {"moved on by another workstation: only the client", "05.12", false, "05.12",
       "VersionBD [prog.db]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackRun run;
    const std::string state = run.root + "db-state.txt", log = run.root + "db-log.txt";
    WriteFile(state, c.database + "\n");
    // These variables tell the fixture library which version to report (the state file) and where
    // to log its calls. They are unset after the run so later cases do not inherit them.
    setenv("VXFIX_DB_STATE", state.c_str(), 1);
    setenv("VXFIX_DB_LOG", log.c_str(), 1);
    run.engine.SetVariable("appdb", "prog.db");
    TPackFiles files = PackFiles("05.11", "05.10");
    files["Info.ini"] += "";
    // A zero-length replace inserts NewUpdateDLL=True just before the [Script] section of
    // Info.ini.
    files["Info.ini"].replace(files["Info.ini"].find("[Script]"), 0, "NewUpdateDLL=True\r\n");
    files["UpdateDLL.dll"] = ReadFile(library);
    run.Pack("NM0511.zip", files);
    run.answers = {run.packs};

    const int result = run.engine.RunProcess();
    unsetenv("VXFIX_DB_STATE");
    unsetenv("VXFIX_DB_LOG");
    // In the first case the library was asked for the version and then told to update to 05.11. In
    // the second it was only asked, because the database already reports 05.12.
    EXPECT_EQ(ReadFile(log), c.calls);
    EXPECT_EQ(ReadFile(run.client + "puesto.cfg"), "puesto 05.11");
    EXPECT_EQ(ReadFile(run.server + "prog"), c.serverUpdated ? "programa 05.11" : "programa 05.10");
    EXPECT_EQ(run.engine.V("ServerVer"), c.serverVer);
    EXPECT_EQ(run.engine.V("ClientVer"), "05.11");
    if (c.serverUpdated) {
      EXPECT_EQ(result, rcUpdated);
      EXPECT_TRUE(run.form.Has("status:Bloqueado."));
    } else {
      // The pack of the database's version is needed next and is not there.
      EXPECT_EQ(result, rcCancelled);
      EXPECT_TRUE(run.form.Has(
          "status:El programa no se bloqueará, la versión de la base de datos ha cambiado."));
      EXPECT_NE(run.engine.V("LastText").find("Es necesario aplicar la actualización 05.12"),
                std::string::npos);
    }
  }
}

TEST(EnginePackTest, ACancelDuringExtractionOrScriptChangesNothing) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"during the extraction", "action:Extrayendo los archivos de la actualización 05.11"},
      {"during the script", "status:Copiado."},
  };
  for (const auto& [name, when] : cases) {
    SCOPED_TRACE(name);
    PackRun run;
    TPackFiles files = PackFiles("05.11", "05.10");
    // Six 400000-byte files give the extraction and the copy many window pumps, so the cancel
    // lands inside the step named by the case.
    for (int i = 0; i < 6; ++i) files["Client/grande" + std::to_string(i)] = Noise(400000, i);
    run.Pack("NM0511.zip", files);
    const auto before = run.Snapshot();
    run.answers = {run.packs};
    // The run is cancelled at the first pump after the window shows the case's call.
    run.CancelAt(when);
    EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
    EXPECT_EQ(run.engine.V("lblMsgFin"), "El proceso ha sido cancelado por el usuario.");
    EXPECT_EQ(run.Snapshot(), before);
    EXPECT_EQ(run.engine.V("ClientVer"), "05.10");
    EXPECT_FALSE(Exists(TVxFileMaster::ExtractBaseFolder() + "NM0511.zip"));
  }
}

TEST(EnginePackTest, OnlyAVersionAboveTheInstalledOneIsNew) {
  PackRun run;
  run.engine.SetVariable("Connection", "[INTERNET]");
  // Stands in for the site's answer and offers 05.09. The run ends rcCurrent, with a single node
  // in the version list and no question asked.
  run.engine.onQueryNew = [](TestEngine&, TVxVersionNode* node) {
    node->Version = "05.09";  // an older pack than the installed program
    return 1;
  };
  EXPECT_EQ(run.engine.RunProcess(), rcCurrent);
  EXPECT_EQ(run.engine.VersionMaster()->Count(), 1);
  EXPECT_EQ(run.Questions(), 0);
}

TEST(EnginePackTest, AFolderWithoutNewerPacksAsksAgain) {
  PackRun run;
  // The only pack is 05.10, the installed version itself, so the folder has nothing new.
  run.Pack("NM0510.zip", PackFiles("05.10", "05.09"));
  std::vector<std::string> asked;
  // The second answer is a folder that does not exist. The third question has no answer, so the
  // run ends cancelled.
  run.answers = {run.packs, run.packs + "no-existe"};
  // Records lblMsgPre before answering, so each question's message is captured as it was shown.
  run.app.onPump = [&run, &asked, answer = run.app.onPump] {
    if (run.form.questionPending) asked.push_back(run.engine.V("lblMsgPre"));
    answer();
  };
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
  const std::string question = "Por favor, seleccione como desea buscar actualizaciones nuevas.";
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "\r" + question, "No se han econtrado versiones nuevas.\r" + question,
                       "La carpeta " + run.packs + "no-existe/ no existe.\r" + question}));
  EXPECT_EQ(run.engine.V("edtDiscoPre"), run.packs + "no-existe/");  // the last folder given
}

}  // namespace
