/*
 * Helpers for tests that run the setup-cli program. CliInstalled builds an installed program at
 * version 05.10 in a temporary folder, with settings and setup-cli.ini files and a copy of the
 * binary, and supplies pack names and command lines. Ended checks a run's exit status, last output
 * line and shown text at once.
 */
#include "support/VxCliRun.h"

#include <unistd.h>

#include <filesystem>

#include "common/VxText.h"
#include "support/VxInstallation.h"

namespace vxtest {

const std::string kCliUpdated =
    "El programa de actualización ha terminado de actualizar el programa.\n\n"
    "El programa Nóminas se ha actualizado de la versión 05.10, a la versión 05.12.\n";

std::string TestAppCode() {
  const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const unsigned pid = static_cast<unsigned>(getpid());
  // Two letters from the process id; pid 700 gives 700%26=24, 'Y', then (700/26)%26=0, 'A', so
  // "YA".
  return std::string{chars[pid % 26], chars[(pid / 26) % 26]};
}

std::string LastLine(const std::string& out) {
  const auto lines = vx::SplitLines(out);
  return lines.empty() ? "" : lines.back();
}

::testing::AssertionResult Ended(const RunResult& r, int exitCode, const std::string& result,
                                 const std::string& text) {
  // All three must hold; the failure message reports each expected value beside what the run
  // produced.
  if (r.exitCode == exitCode && LastLine(r.out) == result && r.out.find(text) != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "exit status " << r.exitCode << " (expected " << exitCode << "), last line \""
         << LastLine(r.out) << "\" (expected \"" << result << "\"), expected to show:\n"
         << text << "\noutput:\n"
         << r.out << "\nerrors:\n"
         << r.err;
}

CliInstalled::CliInstalled(const std::string& rootName, const std::string& password,
                           const std::string& iniTail)
    : root(MakeTempDir(rootName)) {
  WriteInstalledProgram(server, client);
  WriteFile(root + "brevant-settings.ini", "[Settings]\nPackPassword=" + password + "\n");
  // iniTail is appended after the fixed keys, so a test can add or repeat settings.
  WriteFile(root + "setup-cli.ini",
            "[Info]\nvdfkey=@EMPTY@\nexefile=<ServerDir>prog\nappcode=" + code +
                "\nappnom=Nóminas\nverfile=<ServerDir>version.txt\nappemp=Brevant\n"
                "updatepath=<ServerDir>Update\\UpdatePacks\nsemfile=<ServerDir>prog.lock\n"
                "updateundopath=<ClientDir>UpdateUndo\n" +
                iniTail);
  std::filesystem::copy_file(BinPath("setup-cli"), exe);
}

void CliInstalled::ExpectUnchanged() const {
  EXPECT_EQ(ReadFile(server + "prog"), "programa 05.10");
  EXPECT_EQ(ReadFile(server + "version.txt"), "05.10\r\n");
  EXPECT_EQ(ReadFile(client + "puesto.cfg"), "puesto 05.10");
}

std::string CliInstalled::PackName(const std::string& version) const {
  // Example: "05.12" gives code + "0512.zip".
  return code + vx::ReplaceAll(version, ".", "") + ".zip";
}

std::vector<std::string> CliInstalled::Args(const std::string& connection,
                                            const std::vector<std::string>& options) const {
  // The connection argument follows five fixed ones, and options go last.
  std::vector<std::string> args = {"05.10", client, "AB-12-34", server, "05.10", connection};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

}  // namespace vxtest
