// Benchmark of pack extraction: a pack of more than 1 GiB (big and small files, traditional
// encryption, made once with Info-ZIP zip -P) extracted by our zip component and by unzip -P in
// the same run; prints the time ratio (ours / unzip) and our peak memory.
//   bench_zip_extract [scratch folder]   (default: a new folder under $TMPDIR or /tmp)
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_child.h"
#include "bench/zip_peak_memory.h"
#include "common/VxZip.h"

namespace {

namespace fs = std::filesystem;
const char* const kPassword = "Bench-Pack.Clave_2024";
constexpr size_t kMiB = size_t(1) << 20;

// Data that deflates to roughly half: runs of a small alphabet mixed with noise.
void WriteData(const std::string& path, size_t size, uint64_t seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(kMiB);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (size_t done = 0; done < size; done += block.size()) {
    for (size_t i = 0; i < block.size(); i += 8) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      bool noise = (i / 4096) % 2 == 0;
      for (size_t b = 0; b < 8; ++b)
        block[i + b] = noise ? char(x >> (8 * b)) : char('a' + ((x >> (4 * b)) & 7));
    }
    out.write(block.data(), std::streamsize(std::min(block.size(), size - done)));
  }
}

int Run(const std::vector<std::string>& args, const std::string& workdir = "") {
  return vxbench::Spawn(args, workdir).status;
}

// Wall time and processor time (user + system) of f; who is RUSAGE_SELF for our extraction
// and RUSAGE_CHILDREN for unzip. Processor time is the steadier figure on a busy machine.
struct TTimes {
  double wall = 1e9, cpu = 1e9;
};
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}
template <class F>
void Measure(TTimes& best, int who, F&& f) {
  double cpu = CpuSeconds(who);
  auto start = std::chrono::steady_clock::now();
  f();
  best.wall = std::min(
      best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  best.cpu = std::min(best.cpu, CpuSeconds(who) - cpu);
}

uint64_t TreeBytes(const std::string& root) {
  uint64_t total = 0;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  bool owned = false;
  const std::string scratch =
      vxbench::ScratchFolder(argc > 1 ? argv[1] : nullptr, "vx-bench-zip", owned);
  if (scratch.empty()) return 2;
  std::string source = scratch + "source/", pack = scratch + "pack.zip";

  if (!fs::exists(pack)) {
    std::printf("Making the pack in %s ...\n", scratch.c_str());
    fs::create_directories(source + "small");
    for (int i = 0; i < 4; ++i)
      WriteData(source + "big" + std::to_string(i) + ".bin", 240 * kMiB, i);
    for (int i = 0; i < 2048; ++i) {
      std::string folder = source + "small/" + std::to_string(i % 32) + "/";
      fs::create_directories(folder);
      WriteData(folder + "f" + std::to_string(i) + ".dat", 48 * 1024, 100 + i);
    }
    if (Run({"/usr/bin/zip", "-q", "-r", "-P", kPassword, pack, "."}, source) != 0) {
      std::fprintf(stderr, "zip failed\n");
      return 1;
    }
  }
  uint64_t bytes = TreeBytes(source);
  std::printf("Pack: %.0f MiB of files, %.0f MiB archive\n", double(bytes) / kMiB,
              double(fs::file_size(pack)) / kMiB);

  std::string oursDir = scratch + "ours/", unzipDir = scratch + "unzip/";
  TTimes ours, unzip;
  long peakKiB = 0;
  for (int round = 0; round < 2; ++round) {  // alternate, keep the best of each
    fs::remove_all(unzipDir);
    Measure(unzip, RUSAGE_CHILDREN, [&] {
      if (Run({"/usr/bin/unzip", "-q", "-o", "-P", kPassword, pack, "-d", unzipDir}) != 0)
        std::fprintf(stderr, "unzip failed\n");
    });
    fs::remove_all(oursDir);
    vxbench::ResetPeak();
    vx::TVxZip zip;
    zip.ZipFilename = pack;
    zip.UnzipToFolder = oursDir;
    zip.EncryptionPassword = kPassword;
    zip.ProcessSubfolders = true;
    zip.FilesToProcess = {"*"};
    int rc = 0;
    Measure(ours, RUSAGE_SELF, [&] { rc = zip.Unzip(); });
    peakKiB = std::max(peakKiB, vxbench::PeakKiB());
    if (rc != 0) {
      std::fprintf(stderr, "our extraction failed: %d %s\n", rc, zip.LastErrorText().c_str());
      return 1;
    }
  }
  if (TreeBytes(oursDir) != bytes || TreeBytes(unzipDir) != bytes)
    std::fprintf(stderr, "extracted sizes differ from the source\n");
  std::printf("ours  %.2f s wall, %.2f s processor\n", ours.wall, ours.cpu);
  std::printf("unzip %.2f s wall, %.2f s processor\n", unzip.wall, unzip.cpu);
  std::printf("ratio ours/unzip: wall %.2f, processor %.2f (goal <= 1.10)\n",
              ours.wall / unzip.wall, ours.cpu / unzip.cpu);
  std::printf("our peak memory %.1f MiB (goal < 64)\n", double(peakKiB) / 1024);
  if (owned) fs::remove_all(scratch);
  return 0;
}
