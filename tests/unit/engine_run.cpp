// The update session: result codes, final texts, exit command, clean-up of
// extraction folders and the self-update branches, driven with scripted pack
// search and application.
#include <gtest/gtest.h>

#include "common/VxError.h"
#include "common/VxText.h"
#include "support/VxEngineRun.h"
#include "transfer/uVxFTPMaster.h"
#include "transfer/uVxHTTPMaster.h"

using namespace vx;
using namespace vxtest;

namespace {

// Closing sentence of a final text. kServerAhead appends it whenever the server version 05.12 is
// ahead of the client's.
const std::string kAgain =
    "Vuelva a iniciar el programa Nóminas, y se volverá a iniciar este programa de actualización.";
const std::string kServerAhead =
    "\rEs necesario aplicar la actualización 05.12 para poder continuar utilizando el programa, "
    "debido a que los archivos del servidor ya han sido actualizados a esa versión.\r\r" +
    kAgain;

// One row of the session table: the versions of the run, the scripted search and application, and
// the expected result code, lblMsgFin, LastText and exit command.
struct RunCase {
  const char* name;
  std::string serverVer, clientVer;
  std::function<void(TestEngine&, bool)> findPack;  // nullptr: the engine's own
  std::function<void(TestEngine&)> updatePack;      // nullptr: the engine's own
  int result;
  std::string msgFin;
  std::string lastText;
  bool exitCommandIsProgram;  // CommandToRunOnExit = quoted exefile
};

// Finds the pack 05.12 (requiring 05.11, which requires 05.10) on the first call.
void FindChain(TestEngine& e, bool searchNew) {
  // The new-version search loads 05.12 requiring 05.11, which Load records as a pending version.
  // The chain search (searchNew false) then resolves that pending version with 05.11, which
  // requires 05.10, the client version.
  if (searchNew) {
    e.SetVariable("LastText", "");
    e.Load("05.12", "05.11");
    return;
  }
  e.Load("05.11", "05.10");
}

// Each case gets a fresh EngineRun, so no variables, nodes or log carry over. In "packs known
// without their files", no onUpdatePack is set, so the engine's own UpdatePack tries to extract
// 05.11, whose node has no files. The exit command is the quoted program in every case except the
// two rcError ones.
TEST(EngineRunTest, ResultCodesAndFinalTexts) {
  const std::vector<RunCase> cases = {
      {"already current", "05.10", "05.10", nullptr, nullptr, rcCurrent, "",
       "La versión actual de su programa es 05.10, y es la última versión disponible "
       "actualmente.\r\rSu programa ya está actualizado, vuelva a comprobar actualizaciones mas "
       "adelante.",
       true},
      {"pack of the server version cannot be found, the user cancels the question", "05.12",
       "05.10", nullptr, nullptr, rcCancelled, "El proceso ha sido cancelado por el usuario.",
       "La actualización 05.12 no se ha aplicado.\rLa versión actual de su programa es 05.10." +
           kServerAhead,
       true},
      {"updated through a chain", "05.10", "05.10", FindChain, [](TestEngine& e) { e.ApplyNext(); },
       rcUpdated, "El programa de actualización ha terminado de actualizar el programa.",
       "El programa Nóminas se ha actualizado de la versión 05.10, a la versión 05.12.", true},
      {"updated with restart", "05.10", "05.10", FindChain,
       [](TestEngine& e) {
         // The restart request is set before the pack is applied. This turns rcUpdated into
         // rcUpdatedReboot and adds the restart paragraph to LastText.
         e.SetRebootRequired();
         e.ApplyNext();
       },
       rcUpdatedReboot, "El programa de actualización ha terminado de actualizar el programa.",
       "El programa Nóminas se ha actualizado de la versión 05.10, a la versión 05.12.\r\rEs "
       "necesario reiniciar el sistema para terminar la actualización.\rCierre todos los programas "
       "abiertos, y luego pulse el botón \"Finalizar\".",
       true},
      {"cancelled while looking for packs", "05.12", "05.10",
       [](TestEngine& e, bool) { e.Cancel(); }, nullptr, rcCancelled,
       "El proceso ha sido cancelado por el usuario.",
       "La actualización 05.12 no se ha aplicado.\rLa versión actual de su programa es 05.10." +
           kServerAhead,
       true},
      {"cancelled with equal versions", "05.10", "05.10", [](TestEngine& e, bool) { e.Cancel(); },
       nullptr, rcCancelled, "El proceso ha sido cancelado por el usuario.",
       "La versión actual de su programa es 05.10.", true},
      {"error after part of the chain", "05.12", "05.10",
       [](TestEngine& e, bool) {
         e.Load("05.12", "05.11");
         e.Load("05.11", "05.10");
       },
       [](TestEngine& e) {
         // The first call applies 05.11. On the second call 05.11 is already applied, so Fail sets
         // LastText and the error flag, and 05.12 stays unapplied. LastText then reports the
         // partial update from 05.10 to 05.11.
         if (e.Node("05.11")->Applied) return e.Fail("Falló el paquete 05.12.");
         e.ApplyNext();
       },
       rcError, "Se ha producido un error durante el proceso.",
       "Falló el paquete 05.12.\rLa actualización 05.12 no se ha aplicado.\rSin embargo, el "
       "programa se ha actualizado a la versión 05.11, desde la versión 05.10." +
           kServerAhead,
       false},
      {"packs known without their files cannot be extracted", "05.10", "05.10", FindChain, nullptr,
       rcError, "Se ha producido un error durante el proceso.",
       "No se han podido extraer los archivos de la actualización 05.11.\rCompruebe si tiene "
       "suficiente espacio disponible en disco.\rLa actualización 05.12 no se ha aplicado.\rLa "
       "versión actual de su programa es 05.10.",
       false},
  };
  // SCOPED_TRACE labels any failure with the case name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRun run(c.serverVer, c.clientVer);
    run.engine.onFindPack = c.findPack;
    run.engine.onUpdatePack = c.updatePack;
    EXPECT_EQ(run.engine.RunProcess(), c.result);
    EXPECT_EQ(run.engine.V("lblMsgFin"), c.msgFin);
    EXPECT_EQ(run.engine.V("LastText"), c.lastText);
    if (c.exitCommandIsProgram) {
      EXPECT_EQ(run.engine.V("CommandToRunOnExit"), "\"" + run.root + "server/prog\"");
    } else {
      EXPECT_FALSE(run.engine.ValidatorMaster()->HasVariable("CommandToRunOnExit"));
    }
    // After every outcome the run is no longer started, the log ends with FIN and the numeric
    // result, and no message box was shown.
    EXPECT_FALSE(run.engine.IsStarted());
    EXPECT_NE(run.Log().find("FIN>Result: " + std::to_string(c.result) + "\r\n"),
              std::string::npos);
    EXPECT_TRUE(run.presenter.shown.empty());
  }
}

// With the default search (onQueryNew answers -1), equal server and client versions lead to a
// single search for newer versions. A server ahead of the client leads only to the chain search.
TEST(EngineRunTest, NewVersionsAreSearchedOnlyWhenServerAndClientAreEqual) {
  EngineRun equal;
  equal.engine.RunProcess();
  EXPECT_EQ(equal.engine.findCalls, std::vector<std::string>{"new"});
  EngineRun ahead("05.12", "05.10");
  ahead.engine.RunProcess();
  EXPECT_EQ(ahead.engine.findCalls, std::vector<std::string>{"chain"});
}

TEST(EngineRunTest, SelfUpdateBranches) {
  struct Case {
    const char* name;
    std::function<bool(TestEngine&, TVxVersionNode*)> extract;
    std::string command;  // AutoUpdateCommand of the pack
    int result;
    std::string lastText;
    bool keepsFiles;
  };
  const std::string tail =
      "\rVuelva a iniciar el programa Nóminas, y se volverá a iniciar este "
      "programa de actualización.";
  // Builds an extractor that writes a new setup into the given folder and marks the node as
  // extracted there.
  auto extractTo = [](const std::string& folder) {
    return [folder](TestEngine&, TVxVersionNode* node) {
      WriteFile(folder + "nuevo/setup", "x");
      node->TempFolder = folder;
      node->Extracted = true;
      return true;
    };
  };
  const std::string tmp = MakeExtractDir("self");
  const std::vector<Case> cases = {
      {"prepared", extractTo(tmp + "a/"), "<UpdateTempPath>nuevo/setup <StartupParams> ",
       rcSelfUpdate,
       "Cuando dicha actualización termine, se volverá a iniciar el programa de actualización.",
       true},
      {"extraction fails", nullptr, "x", rcError,
       "Sin embargo, ha ocurrido un error mientras se preparaba dicha actualización." + tail,
       false},
      {"cancelled while extracting",
       [&](TestEngine& e, TVxVersionNode* node) {
         // A partial extraction followed by a cancel and a false return. The run must end
         // rcCancelled and remove this folder.
         WriteFile(tmp + "c/parte", "x");  // a partial extraction
         node->TempFolder = tmp + "c/";
         e.Cancel();
         return false;
       },
       "x", rcCancelled,
       "Sin embargo, ha cancelado el proceso mientras se preparaba dicha actualización." + tail,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRun run;
    run.engine.onFindPack = [&](TestEngine& e, bool) {
      // The fourth argument is the setup version the pack requires.
      e.Load("05.11", "05.10", c.command, "9.0.0.0");
    };
    run.engine.onExtract = c.extract;
    EXPECT_EQ(run.engine.RunProcess(), c.result);
    EXPECT_EQ(run.engine.V("lblMsgFin"),
              "El programa de actualización necesita actualizarse a si mismo antes de continuar.");
    EXPECT_EQ(run.engine.V("LastText"), c.lastText);
    TVxVersionNode* node = run.engine.Node("05.11");
    if (c.result == rcSelfUpdate) {
      // The placeholders are expanded and the trailing blank removed. "<UpdateTempPath>nuevo/setup
      // <StartupParams> " becomes tmp + "a/nuevo/setup \"05.10\"", because StartupParams is
      // "\"05.10\"".
      EXPECT_EQ(run.engine.V("CommandToRunOnExit"), tmp + "a/nuevo/setup \"05.10\"");
      EXPECT_EQ(run.engine.V("UpdateTempPath"), tmp + "a/");
      // No cancel lock means no clean-up ran, so the extracted setup is left in place for the
      // command run on exit.
      EXPECT_FALSE(run.form.Has("cancel:0"));  // no clean-up at all
    }
    if (c.keepsFiles) {
      EXPECT_TRUE(Exists(tmp + "a/nuevo/setup"));
    } else {
      // In the failing cases (no onExtract, so the engine's own extraction, or a cancel
      // mid-extraction), TempFolder is cleared and the partial folder is deleted.
      EXPECT_TRUE(node->TempFolder.empty());
      EXPECT_FALSE(Exists(tmp + "c"));
    }
  }
}

TEST(EngineRunTest, CleanUpDeletesEveryExtractionFolderWithCancelLocked) {
  EngineRun run;
  const std::string tmp = MakeExtractDir("tmp");
  run.engine.onFindPack = FindChain;
  run.engine.onUpdatePack = [&](TestEngine& e) {
    TVxVersionNode* node = e.VersionMaster()->FindFirstNodeUpdateAplicado(false);
    node->TempFolder = tmp + node->Version;  // without its trailing "/"
    WriteFile(node->TempFolder + "/sub/a.txt", "a");
    e.ApplyNext();
    if (node->Version == "05.12") e.Cancel();
  };
  EXPECT_EQ(run.engine.RunProcess(), rcCancelled);
  EXPECT_FALSE(Exists(tmp + "05.11"));
  EXPECT_FALSE(Exists(tmp + "05.12"));
  EXPECT_TRUE(Exists(tmp));
  // The cancelled state survives the clean-up.
  EXPECT_TRUE(run.engine.IsCancelled());  // restored after the clean-up
  EXPECT_TRUE(run.form.Has("action:Eliminando archivos temporales de la versión 05.12#5"));
  // Cancel is locked around the deletion, then given back.
  std::vector<std::string> cancels;
  // Exactly one lock/unlock pair means the deletions of both folders share a single cancel lock.
  for (const auto& call : run.form.calls)
    if (call.rfind("cancel:", 0) == 0) cancels.push_back(call);
  EXPECT_EQ(cancels, (std::vector<std::string>{"cancel:0", "cancel:1"}));
}

// A relative TempFolder outside the extraction base is not deleted. The run still returns
// rcCurrent, shows one warning box and writes FIN to the log.
TEST(EngineRunTest, FailedCleanUpWarnsAndStillSavesTheLog) {
  EngineRun run;
  run.engine.onFindPack = [](TestEngine& e, bool) {
    e.SetVariable("LastText", "");
    e.Node("05.10")->TempFolder = "../fuera";  // never deleted
  };
  EXPECT_EQ(run.engine.RunProcess(), rcCurrent);
  ASSERT_EQ(run.presenter.shown.size(), 1u);
  EXPECT_EQ(run.presenter.shown[0].caption, "Programa de actualización - Aviso");
  EXPECT_EQ(
      run.presenter.shown[0].text.rfind(
          "No se han podido borrar todos los ficheros temporales.\rError: DeleteTemporaryFiles: ",
          0),
      0u);
  EXPECT_NE(run.presenter.shown[0].text.find(
                "\rEste no es un error grave, pero deberá vaciar la carpeta temporal del sistema "
                "manualmente.\rTambién puede utilizar la Herramienta de limpieza de Windows."),
            std::string::npos);
  EXPECT_NE(run.Log().find("FIN>Result: 0"), std::string::npos);
}

// An exception from the search still stops the run, deletes the extraction folder and saves the
// log. The log holds an EXC record without the "RunProcess: " prefix and "FIN>Result: -2". The
// raised error carries both prefixes.
TEST(EngineRunTest, AnErrorDuringTheRunCleansUpSavesTheLogAndIsRaised) {
  EngineRun run;
  const std::string tmp = MakeExtractDir("exc");
  run.engine.onFindPack = [&](TestEngine& e, bool) {
    e.Node("05.10")->TempFolder = tmp + "x/";
    WriteFile(tmp + "x/a", "a");
    throw EVxError("FindPack: fallo de prueba");
  };
  try {
    run.engine.RunProcess();
    FAIL() << "no error";
  } catch (const EVxError& e) {
    EXPECT_STREQ(e.what(), "RunProcess: StartProcess: FindPack: fallo de prueba");
  }
  EXPECT_FALSE(run.engine.IsStarted());
  EXPECT_FALSE(Exists(tmp + "x"));
  const std::string log = run.Log();
  EXPECT_NE(log.find("]EXC>StartProcess: FindPack: fallo de prueba\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]FIN>Result: -2\r\n"), std::string::npos) << log;
}

// The error a run raises ("" when it returns).
std::string RunError(TestEngine& engine) {
  try {
    engine.RunProcess();
    return "";
  } catch (const EVxError& e) {
    return e.what();
  }
}

// The removals add up, and each error names the newest removal. The run therefore checks in
// reverse list order: FileMaster, MyApplication, HTTPMaster, FTPMaster, SetupForm. After step two,
// for example, both SetupForm and FTPMaster are missing, and FTPMaster is the one reported.
TEST(EngineRunTest, MissingCollaboratorsEndTheRunInOrder) {
  // Each step removes one more collaborator, which the run names first.
  EngineRun run;
  const std::vector<std::pair<std::function<void()>, std::string>> steps = {
      {[&] { run.engine.SetSetupFormComm(nullptr); }, "SetupForm"},
      {[&] { run.engine.SetFTPMaster(nullptr); }, "FTPMaster"},
      {[&] { run.engine.SetHTTPMaster(nullptr); }, "HTTPMaster"},
      {[&] { run.engine.SetMyApplication(nullptr); }, "MyApplication"},
      {[&] { run.engine.SetFileMaster(nullptr); }, "FileMaster"},
  };
  for (const auto& [remove, name] : steps) {
    remove();
    EXPECT_EQ(RunError(run.engine), "RunProcess: StartProcess: " + name + " no disponible.");
    EXPECT_NE(run.Log().find("EXC>StartProcess: " + name + " no disponible."), std::string::npos)
        << name;
  }
}

// This is a direct call with no onFindPack set, so the engine's own search runs. With removals
// adding up as above, it checks HTTPMaster, FTPMaster, VersionMaster, FileMaster, SetupForm, then
// MyApplication.
TEST(EngineRunTest, FindPackChecksItsCollaboratorsInItsOwnOrder) {
  // The pack search names the Internet masters before the catalogue and the
  // file master, unlike the run.
  const std::vector<std::pair<std::function<void(TestEngine&)>, std::string>> steps = {
      {[](TestEngine& e) { e.SetMyApplication(nullptr); }, "MyApplication"},
      {[](TestEngine& e) { e.SetSetupFormComm(nullptr); }, "SetupForm"},
      {[](TestEngine& e) { e.SetFileMaster(nullptr); }, "FileMaster"},
      {[](TestEngine& e) { e.SetVersionMaster(nullptr); }, "VersionMaster"},
      {[](TestEngine& e) { e.SetFTPMaster(nullptr); }, "FTPMaster"},
      {[](TestEngine& e) { e.SetHTTPMaster(nullptr); }, "HTTPMaster"},
  };
  EngineRun run;
  for (const auto& [remove, name] : steps) {
    remove(run.engine);
    try {
      run.engine.FindPack(true);
      ADD_FAILURE() << name << " was not missed";
    } catch (const EVxError& e) {
      EXPECT_EQ(std::string(e.what()), "FindPack: " + name + " no disponible.");
    }
  }
}

// Inside a running process, every setter and a nested RunProcess raise an error naming themselves,
// and each one is collected. Because they throw, nothing is replaced, and the outer run still ends
// rcCurrent.
TEST(EngineRunTest, NothingCanBeReplacedWhileRunning) {
  EngineRun run;
  std::vector<std::string> errors;
  run.engine.onFindPack = [&](TestEngine& e, bool) {
    e.SetVariable("LastText", "");
    const std::vector<std::function<void()>> setters = {
        [&] { e.SetValidatorMaster(nullptr); }, [&] { e.SetFileMaster(nullptr); },
        [&] { e.SetVersionMaster(nullptr); },   [&] { e.SetHTTPMaster(nullptr); },
        [&] { e.SetFTPMaster(nullptr); },       [&] { e.SetMyApplication(nullptr); },
        [&] { e.SetSetupFormComm(nullptr); },   [&] { e.RunProcess(); },
    };
    for (const auto& set : setters) {
      try {
        set();
        errors.push_back("");
      } catch (const EVxError& ex) {
        errors.push_back(ex.what());
      }
    }
  };
  EXPECT_EQ(run.engine.RunProcess(), rcCurrent);
  EXPECT_EQ(
      errors,
      (std::vector<std::string>{
          "SetValidatorMaster: No se puede redefinir ValidatorMaster porque el proceso ya se ha "
          "iniciado.",
          "SetFileMaster: No se puede redefinir FileMaster porque el proceso ya se ha iniciado.",
          "SetVersionMaster: No se puede redefinir VersionMaster porque el proceso ya se ha "
          "iniciado.",
          "SetHTTPMaster: No se puede redefinir HTTPMaster porque el proceso ya se ha iniciado.",
          "SetFTPMaster: No se puede redefinir FTPMaster porque el proceso ya se ha iniciado.",
          "SetMyApplication: No se puede redefinir Application en este momento, porque el proceso "
          "ya se ha iniciado.",
          "SetSetupFormComm: No se puede redefinir Formulario de Operación en este momento, el "
          "proceso ya se ha iniciado.",
          "RunProcess: El proceso ya se ha iniciado."}));
}

}  // namespace
