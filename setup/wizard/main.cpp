/*
 * Starts the setup program, handing all work to RunSetup.
 */
#include "wizard/VxSetupMain.h"

int main(int argc, char** argv) { return vx::RunSetup(argc, argv); }
