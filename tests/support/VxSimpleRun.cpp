/*
 * Builds simple-mode installations on disk and, online, the packs and site they update from. Write
 * lays out each installed program's folders and registry values, then the configuration with one
 * [Code] section per program, the settings with the pack password, and a copy of setup-cli. Run
 * starts that copy and passes VX_UPDATE_HOST when sitePort is set. SimpleOnline adds an FTP
 * folder: Serve zips packs into it, Pack builds the site record for such a file, and StartSite
 * starts the site and keeps its port for Run.
 */
#include "support/VxSimpleRun.h"

#include <filesystem>

#include "common/VxPaths.h"
#include "common/VxText.h"
#include "platform/VxPlatform.h"
#include "support/VxTransferLab.h"

namespace vxtest {

const char* const kSimplePassword = "E2e-Simple-Pass-0005";

std::string SimpleInstalled::Dir(const Program& p, bool server) const {
  // A server program has a single folder, and otherwise the server or client subfolder is used.
  // For example, the client folder of code "ABC" is root + "abc/client/".
  return root + vx::LowerAscii(p.code) + (p.server ? "/" : server ? "/server/" : "/client/");
}

void SimpleInstalled::Write(const std::string& info, const std::string& mode) {
  std::string ini = "[Info]\nworkingmode=" + mode + "\nappemp=Brevant\nusessl=0\n" + info;
  for (const Program& p : programs) {
    // Keys of their own: the registry store is shared by the sandbox's tests.
    const std::string key = "Software\\Brevant\\Prueba\\" +
                            std::filesystem::path(vx::QuitarBarra(root)).filename().string() +
                            "\\" + p.code;
    // A program with an empty version still gets its [Code] section, but no registry values or
    // files are written for it.
    if (!p.version.empty()) {
      // The store names a program file, as on Windows: the mode "Simple" takes
      // the folder above the file's (its Bin folder), the single-program mode
      // the file's own folder.
      const std::string file = mode == "Simple" ? "Bin\\prog.exe" : "prog.exe";
      vx::Platform().RegWriteString(vx::RegRoot::HKLM, key, "Server", Dir(p, true) + file);
      vx::Platform().RegWriteString(vx::RegRoot::HKLM, key, "Client", Dir(p, false) + file);
      WriteFile(Dir(p, true) + "prog", "programa " + p.code + " " + p.version);
      WriteFile(Dir(p, false) + "version.txt", p.version + "\r\n");
      WriteFile(Dir(p, false) + "puesto.cfg", "puesto " + p.code + " " + p.version);
    }
    // Each section names the program's key and its Server and Client values, the client's
    // version.txt, and the 01.00 to 99.99 range. extra is appended as it is, so it must bring its
    // own line ends.
    ini += "[Code " + p.code + "]\nName=" + p.name + "\nKey=HKLM\\" + key +
           "\nValServer=Server\nValClient=Client\nVersionFile=<" + p.code +
           "ClientDir>version.txt\nMinVersion=01.00\nMaxVersion=99.99\n" +
           (p.packname.empty() ? "" : "Packname=" + p.packname + "\n") + p.extra;
  }
  WriteFile(root + "setup-cli.ini", ini);
  WriteFile(root + "brevant-settings.ini",
            "[Settings]\nPackPassword=" + std::string(kSimplePassword) + "\n");
  // copy_file throws when exe already exists, so Write can run only once for each installation.
  std::filesystem::copy_file(BinPath("setup-cli"), exe);
}

TPackFiles SimpleInstalled::Files(const std::string& code, const std::string& version,
                                  bool withInfo, const std::vector<std::string>& extraScript) {
  // These contents match what Write installs, so Installed reads back "programa CODE V|puesto CODE
  // V" after an update.
  TPackFiles files = {{"Server/prog", "programa " + code + " " + version},
                      {"Client/puesto.cfg", "puesto " + code + " " + version}};
  if (withInfo) {
    std::vector<std::string> script = {
        "Copy(ServerOnly)=\"<UpdateTempPath>Server\\*\" \"<ServerDir>\" <RECURSIVE>",
        "Copy=\"<UpdateTempPath>Client\\*\" \"<ClientDir>\" <RECURSIVE>"};
    script.insert(script.end(), extraScript.begin(), extraScript.end());
    files["Info.ini"] = InfoIni(version, "", script);
  }
  return files;
}

// An unknown code gives "", and a missing file leaves its side of the "|" empty.
std::string SimpleInstalled::Installed(const std::string& code) const {
  for (const Program& p : programs)
    if (p.code == code)
      return ReadFile(Dir(p, true) + "prog") + "|" + ReadFile(Dir(p, false) + "puesto.cfg");
  return "";
}

RunResult SimpleInstalled::Run(const std::vector<std::string>& options) const {
  std::map<std::string, std::string> env;
  if (sitePort) env["VX_UPDATE_HOST"] = "127.0.0.1:" + std::to_string(sitePort);
  return RunProgram(exe, options, env);
}

SimpleOnline::SimpleOnline()
    : ftpFolder(TransferLab::Get().NewFtpFolder("simple")), ftpPort(TransferLab::Get().Ftp("")) {}

void SimpleOnline::Serve(const std::string& code, const std::string& version,
                         const TPackFiles& files) {
  // The pack name is code plus version without dots; for example, "AB" at "1.02" gives
  // "AB102.zip". It is made with the same password that Write puts in the settings.
  MakePack(
      TransferLab::Get().FtpRoot() + ftpFolder + code + vx::ReplaceAll(version, ".", "") + ".zip",
      files, kSimplePassword);
}

std::string SimpleOnline::Pack(const std::string& app, const std::string& file) const {
  const std::string record = FtpRecord(ftpPort, false, vx::ReplaceAll(ftpFolder, "/", "\\") + file);
  // The record's first character is replaced by an opening brace with an "app" entry, placed
  // before the rest of the record.
  return "{\"app\": " + JsonText(app) + ", " + record.substr(1);
}

void SimpleOnline::StartSite(const std::string& code, const std::vector<std::string>& packs,
                             const std::string& behaviours) {
  std::string list;
  // The packs are joined with ", " into the list under code, while apps stays empty and behaviours
  // is inserted as it is.
  for (const std::string& p : packs) list += (list.empty() ? "" : ", ") + p;
  sitePort = TransferLab::Get().Site("{\"apps\": {}, \"codes\": {" + JsonText(code) + ": [" + list +
                                     "]}, \"behaviours\": {" + behaviours + "}}");
}

}  // namespace vxtest
