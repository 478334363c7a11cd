// The program entry of setup-cli: start-up as the update program does it,
// one run of the engine with the console form, the end behaviour and the
// exit status.
#pragma once

namespace vx {

int RunSetupCli(int argc, char** argv);

}  // namespace vx
