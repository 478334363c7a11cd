// Benchmark of applying a pack: a pack of 20,000 small files that replace an
// installed tree is extracted (not timed), then its script copies them over the
// installation with a backup of every replaced file (RunScript, timed). The
// baseline is what a technician would do by hand in the same run: cp -a of the
// installed tree to a backup folder, then cp -a of the new files over it.
// Prints both times, the ratio (apply / cp) and the peak memory of the process.
//   bench_apply_pack [scratch folder] [folders]
// (default: a new folder under $TMPDIR or /tmp, and 200 folders of 100 files;
// a smaller count serves for profiling, e.g. under valgrind)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_child.h"
#include "engine/uVxProcessMaster.h"
#include "files/uVxFileMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

namespace {

namespace fs = std::filesystem;
const char* const kPassword = "Bench-Pack.Clave_2024";
int folderCount = 200;
constexpr int kFilesPerFolder = 100;  // 20,000 files by default

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

int Shell(const std::string& command) { return vxbench::Spawn({"/bin/sh", "-c", command}).status; }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// A tree of small files (0.5 to 4 KiB) whose contents carry the version.
void WriteTree(const std::string& root, const std::string& version) {
  for (int f = 0; f < folderCount; ++f) {
    const std::string folder = root + "modulo" + std::to_string(f) + "/";
    fs::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      std::ofstream out(folder + "fichero" + std::to_string(i) + ".dat", std::ios::binary);
      const size_t size = 512 + size_t((f * 131 + i * 17) % 3584);
      std::string line = "version " + version + " modulo " + std::to_string(f) + " fichero " +
                         std::to_string(i) + "\n";
      for (size_t n = 0; n < size; n += line.size()) out << line;
    }
  }
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files of the tree 'from' whose copy under 'to' is missing or differs.
int CountDifferences(const std::string& from, const std::string& to) {
  int wrong = 0;
  for (const auto& entry : fs::recursive_directory_iterator(from))
    if (entry.is_regular_file() &&
        Contents(entry.path()) != Contents(to + fs::relative(entry.path(), from).string()))
      ++wrong;
  return wrong;
}

// Neither a window nor messages: the engine talks to nobody.
class TSilentForm : public vx::TSetupFormCommInterface {
 public:
  void SetProcessMaster(vx::TProcessMasterCommInterface*) override {}
  void ShowStatus(const std::string&) override {}
  void ShowDetail(const std::string&) override {}
  void ShowAction(const std::string&, int) override {}
  void SetProgress(int) override {}
  void SetMode(int) override {}
  void GetResponse(int, std::string& a) override { a.clear(); }
  void SetTitle(const std::string&) override {}
  void EnableCancel(bool) override {}
  void ShowAppsDetail(const std::vector<std::string>*) override {}
};

class TSilentApp : public vx::IVxApplication {
 public:
  void ProcessMessages() override {}
  bool Terminated() const override { return false; }
  void Terminate() override {}
  const std::vector<std::string>& Params() const override { return params_; }
  std::string ExeName() const override { return "/bench/setup"; }
  void SetTitle(const std::string&) override {}
  std::string Title() const override { return ""; }

 private:
  std::vector<std::string> params_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) folderCount = std::max(1, std::atoi(argv[2]));
  bool owned = false;
  const std::string scratch =
      vxbench::ScratchFolder(argc > 1 ? argv[1] : nullptr, "bench-apply", owned);
  if (scratch.empty()) return 2;
  fs::create_directories(scratch + "tmp");
  setenv("VX_TEMP_DIR", (scratch + "tmp").c_str(), 1);

  // The installed tree at 05.10 (twice: one for us, one for cp), the new files of 05.11.
  const std::string installed = scratch + "instalado/", byHand = scratch + "a-mano/";
  const std::string source = scratch + "fuente/", packs = scratch + "paquetes/";
  std::printf("Preparing %d files...\n", folderCount * kFilesPerFolder);
  WriteTree(installed + "server/", "05.10");
  WriteTree(byHand + "server/", "05.10");
  WriteTree(source + "Server/", "05.11");
  fs::create_directories(installed + "client");
  fs::create_directories(packs);
  std::ofstream(installed + "server/prog.lock").put('\n');
  std::ofstream(source + "Info.ini")
      << "[Info]\r\nVersion=05.11\r\nRequiresVersion=05.10\r\nReleaseDate=15/01/2025\r\n"
         "[Script]\r\nCopy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" "
         "<RECURSIVE>\r\n";
  if (Shell("cd " + Quote(source) + " && zip -q -r -P " + kPassword + " " +
            Quote(packs + "BE0511.zip") + " .") != 0) {
    std::fprintf(stderr, "zip failed\n");
    return 1;
  }

  TSilentForm form;
  TSilentApp app;
  vx::TVxProcessMaster engine;
  auto validator = std::make_unique<vx::TVxValidatorMaster>(&app);
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"ServerDir", installed + "server/"},
           {"ClientDir", installed + "client/"},
           {"ServerVer", "05.10"},
           {"ClientVer", "05.10"},
           {"appcode", "BE"},
           {"semfile", installed + "server/prog.lock"},
           {"updateundopath", installed + "client/UpdateUndo/"},
           {"LastText", ""}})
    validator->SetVariable(name, value);
  engine.SetMyApplication(&app);
  engine.SetSettings({.PackPassword = kPassword});
  engine.SetValidatorMaster(std::move(validator));
  engine.SetSetupFormComm(&form);

  vx::TVxVersionNode node;
  node.PackFolder = packs;
  node.PackFileName = "BE0511.zip";
  if (!engine.ExtractFiles(&node, "Info.ini") ||
      !node.LoadVersionInfoFromIniFile(node.TempFolder + "Info.ini", engine.ValidatorMaster()) ||
      !engine.ExtractFiles(&node, "*")) {
    std::fprintf(stderr, "extraction failed: %s\n",
                 engine.ValidatorMaster()->GetVariable("LastText", true).c_str());
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  const int result = engine.RunScript(&node);
  const double ours = Seconds(std::chrono::steady_clock::now() - start);
  if (result != 1) {
    std::fprintf(stderr, "apply failed: %s\n",
                 engine.ValidatorMaster()->GetVariable("LastText", true).c_str());
    return 1;
  }

  const auto cpStart = std::chrono::steady_clock::now();
  if (Shell("cp -a " + Quote(byHand + "server") + " " + Quote(byHand + "copia") + " && cp -a " +
            Quote(source + "Server/.") + " " + Quote(byHand + "server/")) != 0) {
    std::fprintf(stderr, "cp failed\n");
    return 1;
  }
  const double cp = Seconds(std::chrono::steady_clock::now() - cpStart);

  // Not timed: the installation holds the new files and no backup is left.
  const int wrong = CountDifferences(source + "Server/", installed + "server/");
  const std::string undo = installed + "client/UpdateUndo/";
  if (wrong != 0 || (fs::exists(undo) && !fs::is_empty(undo))) {
    std::fprintf(stderr, "apply left %d files unlike the pack, or backups behind\n", wrong);
    return 1;
  }

  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("apply (RunScript, %d files, crash-safe: journal on disk, backups): %.3f s\n",
              folderCount * kFilesPerFolder, ours);
  std::printf("cp -a to a backup + cp -a of the new files: %.3f s\n", cp);
  std::printf("ratio apply / cp: %.2f (goal: at most 0.80)\n", ours / cp);
  std::printf("peak memory: %.1f MiB (goal: under 64 MiB)\n", usage.ru_maxrss / 1024.0);
  if (owned) fs::remove_all(scratch);
  return 0;
}
