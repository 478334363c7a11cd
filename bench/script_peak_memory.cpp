// Benchmark of the memory a long script costs: setup-cli updates a scratch
// installation with a pack whose script has 100,000 COPY lines (each copies
// one of the pack's 100 small files into one of 1,000 new folders, so every
// line is journaled and logged), and, for comparison, with the same pack cut
// to 1,000 lines. Prints the peak resident memory of each whole run (the
// child's maximum resident set) and the cost of one script line.
//   bench_script_peak_memory [scratch folder] [lines]
// (default: a new folder under $TMPDIR or /tmp, and 100000 lines)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_child.h"

namespace {

using vxbench::ChildRun;
using vxbench::Spawn;

namespace fs = std::filesystem;
const char* const kPassword = "Bench-Script.Clave_2025";
constexpr int kPackFiles = 100;
constexpr int kBaselineLines = 1000;

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The pack 05.11 with a script of the given number of COPY lines.
bool MakePack(const std::string& scratch, int lines, const std::string& pack) {
  const std::string src = scratch + "src-" + std::to_string(lines) + "/";
  for (int f = 0; f < kPackFiles; ++f)
    Write(src + "Client/f" + std::to_string(f) + ".dat",
          "contenido del fichero " + std::to_string(f) + " de la versión 05.11\n");
  std::string info =
      "[Info]\r\nVersion=05.11\r\nRequiresVersion=05.10\r\nReleaseDate=15/01/2025\r\n[Script]\r\n";
  for (int i = 0; i < lines; ++i)
    info += "Copy=\"<UpdateTempPath>Client\\f" + std::to_string(i % kPackFiles) +
            ".dat\" \"<ClientDir>datos\\d" + std::to_string(i / kPackFiles) + "\"\r\n";
  info += "ModVer=\r\n";
  Write(src + "Info.ini", info);
  fs::remove(pack);
  const ChildRun zip =
      Spawn({"zip", "-q", "-r", "-P", kPassword, pack, "."}, src, scratch + "zip.log");
  return zip.status == 0;
}

// A fresh installation of NM at 05.10 with setup-cli beside its configuration.
std::string Install(const std::string& scratch, const std::string& name,
                    const std::string& setupCli) {
  const std::string root = scratch + name + "/";
  fs::remove_all(root);
  Write(root + "server/nominas", "#!/bin/sh\n");
  Write(root + "server/nominas.lck", "");
  Write(root + "server/nominas.ver", "05.10\r\n");
  fs::create_directories(root + "client");
  Write(root + "brevant-settings.ini", std::string("[Settings]\nPackPassword=") + kPassword + "\n");
  Write(root + "setup-cli.ini",
        "[Info]\nappcode=NM\nappnom=Nóminas\nappemp=Brevant\nvdfkey=@EMPTY@\n"
        "exefile=<ServerDir>nominas\nverfile=<ServerDir>nominas.ver\n"
        "semfile=<ServerDir>nominas.lck\nupdatepath=<ServerDir>Update/UpdatePacks\n"
        "updateundopath=<ClientDir>UpdateUndo\n");
  fs::copy_file(setupCli, root + "setup-cli");
  fs::permissions(root + "setup-cli", fs::perms::owner_all);
  return root;
}

// Updates a fresh installation with a pack of the given script length; the peak
// memory of the run, or -1 when the update did not end as expected.
ChildRun Update(const std::string& scratch, int lines, const std::string& setupCli) {
  const std::string packs = scratch + "packs-" + std::to_string(lines) + "/";
  fs::create_directories(packs);
  ChildRun failed;
  if (!MakePack(scratch, lines, packs + "NM0511.zip")) {
    std::fprintf(stderr, "zip failed\n");
    return failed;
  }
  const std::string root = Install(scratch, "nominas-" + std::to_string(lines), setupCli);
  const ChildRun run =
      Spawn({root + "setup-cli", "05.10", root + "client", "AB-12-34", root + "server", "05.10",
             "[LOCAL]", "--source=" + packs, "--no-copy"},
            root, scratch + "run-" + std::to_string(lines) + ".out");
  std::ifstream ver(root + "server/nominas.ver");
  std::string version;
  std::getline(ver, version);
  const int folders = (lines + kPackFiles - 1) / kPackFiles;
  if (run.status != 0 || version.rfind("05.11", 0) != 0 ||
      !fs::exists(root + "client/datos/d" + std::to_string(folders - 1))) {
    std::fprintf(stderr, "the update with %d lines failed (exit status %d), see %srun-%d.out\n",
                 lines, run.status, scratch.c_str(), lines);
    return failed;
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int lines = 100000;
  if (argc > 2) lines = std::max(kBaselineLines + 1, std::atoi(argv[2]));
  bool owned = false;
  const std::string scratch =
      vxbench::ScratchFolder(argc > 1 ? argv[1] : nullptr, "bench-script", owned);
  if (scratch.empty()) return 2;
  // Everything the updater could touch stays inside the scratch folder.
  for (const char* v :
       {"REGISTRY_DIR", "SYSTEM_DIR", "WINDOWS_DIR", "COMMON_APPDATA", "LOCAL_APPDATA", "TEMP_DIR",
        "PROGRAMS_DIR", "DESKTOP_DIR", "AUTOSTART_DIR"}) {
    const std::string dir = scratch + "env/" + v;
    fs::create_directories(dir);
    setenv((std::string("VX_") + v).c_str(), dir.c_str(), 1);
  }
  unsetenv("VX_PACK_PASSWORD");
  const std::string setupCli =
      (fs::canonical("/proc/self/exe").parent_path() / "setup-cli").string();
  if (!fs::exists(setupCli)) {
    std::fprintf(stderr, "%s not found (./run build)\n", setupCli.c_str());
    return 2;
  }

  std::printf("Updating with scripts of %d and %d COPY lines...\n", kBaselineLines, lines);
  const ChildRun small = Update(scratch, kBaselineLines, setupCli);
  const ChildRun large = Update(scratch, lines, setupCli);
  if (small.peakKiB < 0 || large.peakKiB < 0) return 1;
  const double perLine =
      double(large.peakKiB - small.peakKiB) * 1024.0 / double(lines - kBaselineLines);
  std::printf("setup-cli, script of %d lines: peak memory %.1f MiB (%.1f s)\n", kBaselineLines,
              small.peakKiB / 1024.0, small.seconds);
  std::printf("setup-cli, script of %d lines: peak memory %.1f MiB (%.1f s)\n", lines,
              large.peakKiB / 1024.0, large.seconds);
  std::printf("cost of one script line: %.0f bytes (goal: at most 1024)\n", perLine);
  if (owned) fs::remove_all(scratch);
  return 0;
}
