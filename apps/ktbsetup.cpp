// ktbsetup: the full-screen setup program of the node's configuration files.
#include "setup/program.h"

int main(int argc, char** argv) { return ktb::SetupMain(argc, argv); }
