// Options of setup-cli. Words that begin with "--" are its own options and are
// removed; the remaining words are the start-up parameters of the updater.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct TVxCliOptions {
  std::optional<std::string> source;  // "[INTERNET]" or a folder (--source=)
  bool copy = true;                   // --copy / --no-copy
  std::optional<std::string> code;    // --code=
  bool yes = false;                   // --yes
  bool start = false;                 // --start
  bool allowReboot = false;           // --allow-reboot
  bool verbose = false;               // --verbose: also the detail lines
  bool help = false;                  // --help
};

struct TVxCliArgs {
  TVxCliOptions options;
  std::vector<std::string> params;  // [0] = the program as started
  std::string error;                // an unknown or malformed option
};

TVxCliArgs ParseCliArgs(const std::vector<std::string>& argv);
std::string CliUsage();

}  // namespace vx
