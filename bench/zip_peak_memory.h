// Peak resident memory of this process (VmHWM), with a restart of the count, for the zip
// benchmark and the large-entry test.
#pragma once
#include <fstream>
#include <string>

namespace vxbench {

// Restarts the peak count (Linux: writing 5 to clear_refs resets VmHWM).
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Peak resident memory since the start or the last ResetPeak, in KiB (-1 when unknown).
inline long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace vxbench
