// Installations of the simple working mode for the end-to-end and window
// tests: an updater (setup-cli) beside its configuration, the programs it
// knows (folders found through the registry store, version files), its
// Working folder for local packs, and, online, the update site's pack list for
// a code with the packs on the real FTP server.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "support/VxPacks.h"
#include "support/VxSandbox.h"

namespace vxtest {

// The pack password of these installations.
extern const char* const kSimplePassword;

// One installed program of the simple mode.
struct Program {
  std::string code, name;
  std::string version;  // installed version ("" not installed)
  bool server = true;   // server installation (server and client folders are one)
  std::string packname;
  std::string extra;  // more lines of its section
};

struct SimpleInstalled {
  std::string root = MakeTempDir("simple");
  std::string exe = root + "setup-cli";
  std::string packs = root + "Working/";
  std::vector<Program> programs;
  int sitePort = 0;

  // A program's server (or client) folder.
  std::string Dir(const Program& p, bool server) const;
  // Writes the programs, the registry values, the configuration (info: more
  // lines of [Info]; mode: its workingmode) and the settings, and copies
  // setup-cli.
  void Write(const std::string& info, const std::string& mode = "Simple");
  // The pack of one program: its server and client files at version, with an
  // information file whose script uses the program's own folders (or, without
  // one, the two folders Server and Client only).
  static TPackFiles Files(const std::string& code, const std::string& version, bool withInfo,
                          const std::vector<std::string>& extraScript = {});
  // "server file|client file" of a program.
  std::string Installed(const std::string& code) const;
  // setup-cli with options (the site's address when there is one).
  RunResult Run(const std::vector<std::string>& options) const;
};

// The site lists a pack per program for the update code; the packs come from
// the FTP server.
struct SimpleOnline : SimpleInstalled {
  SimpleOnline();
  std::string ftpFolder;
  int ftpPort = 0;

  void Serve(const std::string& code, const std::string& version, const TPackFiles& files);
  // The site's record of a program's pack (file on the FTP server).
  std::string Pack(const std::string& app, const std::string& file) const;
  // Starts the site: code lists packs; behaviours are more entries of its table.
  void StartSite(const std::string& code, const std::vector<std::string>& packs,
                 const std::string& behaviours = "");
};

}  // namespace vxtest
