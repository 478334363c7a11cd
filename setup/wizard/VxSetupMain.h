// The program entry of setup, the update program with its window.
#pragma once

namespace vx {

// Runs the update program; returns its exit status (as setup-cli's).
int RunSetup(int argc, char** argv);

}  // namespace vx
