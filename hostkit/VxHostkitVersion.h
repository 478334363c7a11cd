// The version of the host library as the company writes versions ("01.00"),
// read from the version note the library file carries.
#pragma once
#include <string>

namespace vx {

// "" when the library file carries no valid version.
std::string HostkitVersion();

}  // namespace vx
