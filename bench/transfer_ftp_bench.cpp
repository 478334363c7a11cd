// Benchmark helper: downloads one pack with TVxFTPMaster, exactly as the
// update program does, and prints the seconds it took and the outcome.
//   transfer_ftp_bench HOST PORT USER PASSWORD DIR NAME LOCALFOLDER TLS(0|1) RESTART(0|1)
// The password may also come from the environment (VX_BENCH_FTP_PASSWORD) when
// the argument is "-", so that it does not show in process lists.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "transfer/uVxFTPMaster.h"
#include "validator/uVxValidatorMaster.h"
#include "versions/uVxVersionMaster.h"

int main(int argc, char** argv) {
  if (argc != 10) {
    std::fprintf(stderr,
                 "usage: transfer_ftp_bench HOST PORT USER PASSWORD DIR NAME LOCALFOLDER TLS "
                 "RESTART\n");
    return 64;
  }
  vx::TVxValidatorMaster validator;
  vx::TVxVersionNode node;
  node.Version = "99.99";
  node.FtpHost = argv[1];
  node.FtpPort = std::atoi(argv[2]);
  node.FtpUser = argv[3];
  const char* envPassword = std::getenv("VX_BENCH_FTP_PASSWORD");
  node.FtpPassword = std::string(argv[4]) == "-" && envPassword ? envPassword : argv[4];
  node.FtpDir = argv[5];
  node.PackFileName = argv[6];
  node.PackFolder = argv[7];
  node.FtpTls = std::string(argv[8]) == "1";
  vx::TVxFTPMaster ftp;
  ftp.SetValidatorMaster(&validator);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = ftp.GetVersion(&node, std::string(argv[9]) == "1", false);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f %s\n", seconds, validator.GetVariable("LastText").c_str());
  return ok ? 0 : 1;
}
