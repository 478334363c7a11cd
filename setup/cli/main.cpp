// setup-cli: the update program with a console in place of the wizard.
#include "cli/VxCliMain.h"

int main(int argc, char** argv) { return vx::RunSetupCli(argc, argv); }
