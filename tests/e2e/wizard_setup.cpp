// The real setup program on a virtual X server, used with the keyboard alone:
// the folder of packs typed at the question panel, the installation updated,
// the end panel, and Enter ("Finalizar") closes the window and starts the
// updated program.
#include <gtest/gtest.h>

#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxCliRun.h"
#include "support/VxInstallation.h"

using namespace vxtest;

namespace {

const char* const kPassword = "E2e-Gui-Pass-0000004";

// The installation of the console tests with setup in place of setup-cli,
// the packs already in its updates folder, and a program to start at the end
// that writes its arguments.
struct WindowInstalled : CliInstalled {
  std::string setup = root + "setup";
  std::string packs = MakeTempDir("paquetes");
  WindowInstalled() : CliInstalled("window", kPassword) {
    const std::string ini = ReadFile(root + "setup-cli.ini");
    WriteFile(root + "setup.ini",
              vx::ReplaceAll(ini, "exefile=<ServerDir>prog", "exefile=<ServerDir>start"));
    WriteFileMode(server + "start", "#!/bin/sh\necho \"$*\" > \"$(dirname \"$0\")/started.txt\"\n",
                  0755);
    WriteFileMode(setup, ReadFile(BinPath("setup")), 0755);
    MakePack(packs + PackName("05.11"), UpdatePackFiles("05.11", "05.10"), kPassword);
    MakePack(packs + PackName("05.12"), UpdatePackFiles("05.12", "05.11"), kPassword);
  }
  std::string WindowLog() const {
    return ReadFile(root + "setup_" + vx::Platform().MachineName() + ".log");
  }
};

// Runs setup under xvfb-run and does what a person does with the keyboard
// alone (xdotool): at the question panel the folder of packs is typed into
// its entry (three Shift+Tab back from "Siguiente", select all, type) and
// Enter pressed; once the run log shows the end, Enter presses "Finalizar".
RunResult RunWindow(const WindowInstalled& inst, const std::string& packs) {
  const std::string log = inst.root + "setup_" + vx::Platform().MachineName() + ".log";
  std::string args;
  for (const std::string& a : inst.Args("[ASKUSER]", {})) args += " '" + a + "'";
  const std::string script = inst.root + "drive.sh";
  WriteFileMode(script,
                "#!/bin/sh\n"
                "'" +
                    inst.setup + "'" + args +
                    " &\n"
                    "pid=$!\n"
                    "wid=$(xdotool search --sync --onlyvisible --name 'Brevant' | head -1)\n"
                    "sleep 6\n"
                    "xdotool windowfocus --sync \"$wid\" key shift+Tab shift+Tab shift+Tab ctrl+a\n"
                    "xdotool type --delay 5 '" +
                    packs +
                    "'\n"
                    "xdotool key Return\n"
                    "for i in $(seq 600); do grep -q 'ha terminado' '" +
                    log +
                    "' 2>/dev/null && break; sleep 0.1; done\n"
                    "sleep 1\n"
                    "xdotool windowfocus --sync \"$wid\" key Return\n"
                    "for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
                    "kill $pid 2>/dev/null && echo 'still running' >&2\n"
                    "wait $pid\n",
                0755);
  return RunProgram("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", script},
                    {{"QT_QPA_PLATFORM", "xcb"}}, "", inst.root);
}

TEST(WindowSetupTest, UpdatesThenStartsTheProgramWhenTheWindowCloses) {
  WindowInstalled inst;
  const RunResult r = RunWindow(inst, inst.packs);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("still running"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(inst.server + "version.txt"), "05.12\r\n15/01/2025\r\n");
  EXPECT_EQ(ReadFile(inst.server + "prog"), "programa 05.12");
  EXPECT_EQ(ReadFile(inst.client + "puesto.cfg"), "puesto 05.12");
  EXPECT_EQ(ReadFile(inst.server + "started.txt"), "\n") << inst.WindowLog();
  // The packs were copied into the updates folder (the box is ticked at first).
  EXPECT_TRUE(Exists(inst.server + "Update/UpdatePacks/" + inst.PackName("05.12")));
  EXPECT_NE(inst.WindowLog().find("El programa Nóminas se ha actualizado de la versión 05.10, a la "
                                  "versión 05.12."),
            std::string::npos)
      << inst.WindowLog();
}

TEST(WindowSetupTest, WithoutADisplayItSaysSoAndChangesNothing) {
  WindowInstalled inst;
  const RunResult r =
      RunProgram(inst.setup, inst.Args("[ASKUSER]", {}),
                 {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
  EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
  EXPECT_NE(r.err.find("No hay ninguna pantalla disponible (DISPLAY). Para actualizar desde una "
                       "consola, use setup-cli con los mismos parámetros."),
            std::string::npos)
      << r.err;
  inst.ExpectUnchanged();
}

}  // namespace
