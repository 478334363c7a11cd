// Test kit of the setup-cli update tests: an installed program at 05.10 with a
// copy of setup-cli beside its configuration, the packs that move it on, and
// how a run ended.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/VxText.h"
#include "integration/files_extract_kit.h"
#include "support/VxSandbox.h"

namespace vxtest {

// What the console shows when 05.10 was updated to 05.12.
inline const std::string kCliUpdated =
    "El programa de actualización ha terminado de actualizar el programa.\n\n"
    "El programa Nóminas se ha actualizado de la versión 05.10, a la versión 05.12.\n";

// A program code of this test process, so that parallel tests never share the mutex.
inline std::string TestAppCode() {
  const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const unsigned pid = static_cast<unsigned>(getpid());
  return std::string{chars[pid % 26], chars[(pid / 26) % 26]};
}

inline std::string LastLine(const std::string& out) {
  const auto lines = vx::SplitLines(out);
  return lines.empty() ? "" : lines.back();
}

// The run ended with this exit status and result line, having shown text.
inline ::testing::AssertionResult Ended(const RunResult& r, int exitCode, const std::string& result,
                                        const std::string& text) {
  if (r.exitCode == exitCode && LastLine(r.out) == result && r.out.find(text) != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "exit status " << r.exitCode << " (expected " << exitCode << "), last line \""
         << LastLine(r.out) << "\" (expected \"" << result << "\"), expected to show:\n"
         << text << "\noutput:\n"
         << r.out << "\nerrors:\n"
         << r.err;
}

// The server side (program, lock, version file) and the client side of a
// program at 05.10, the pack password in the company settings and setup-cli
// with its configuration; iniTail ends the configuration's [Info] section.
struct CliInstalled {
  std::string root;
  std::string server = root + "server/";
  std::string client = root + "client/";
  std::string code = TestAppCode();
  std::string exe = root + "setup-cli";

  CliInstalled(const std::string& rootName, const std::string& password,
               const std::string& iniTail = "")
      : root(MakeTempDir(rootName)) {
    WriteFile(server + "prog", "programa 05.10");
    WriteFile(server + "prog.lock", "");
    WriteFile(server + "version.txt", "05.10\r\n");
    WriteFile(client + "puesto.cfg", "puesto 05.10");
    WriteFile(root + "brevant-settings.ini", "[Settings]\nPackPassword=" + password + "\n");
    WriteFile(root + "setup-cli.ini",
              "[Info]\nvdfkey=@EMPTY@\nexefile=<ServerDir>prog\nappcode=" + code +
                  "\nappnom=Nóminas\nverfile=<ServerDir>version.txt\nappemp=Brevant\n"
                  "updatepath=<ServerDir>Update\\UpdatePacks\nsemfile=<ServerDir>prog.lock\n"
                  "updateundopath=<ClientDir>UpdateUndo\n" +
                  iniTail);
    std::filesystem::copy_file(BinPath("setup-cli"), exe);
  }
  std::string PackName(const std::string& version) const {
    return code + vx::ReplaceAll(version, ".", "") + ".zip";
  }
  // The files of the pack that moves both sides to version.
  static TPackFiles PackFiles(const std::string& version, const std::string& required) {
    return {
        {"Info.ini",
         InfoIni(version, required,
                 {"Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
                  "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>", "ModVer="})},
        {"Server/prog", "programa " + version},
        {"Client/puesto.cfg", "puesto " + version}};
  }
  // The start-up parameters of an installation at 05.10, then the options.
  std::vector<std::string> Args(const std::string& connection,
                                const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"05.10", client, "AB-12-34", server, "05.10", connection};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
};

}  // namespace vxtest
