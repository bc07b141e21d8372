// ktb: the file-area robot and file-echo processor of a FidoNet-style node.
#include "run/cycle.h"

int main(int argc, char** argv) { return ktb::KtbMain(argc, argv); }
