// The korvel program of the installation root.
#include "launchers/cli_stub.h"

int main(int argc, char** argv) { return hub::cliStubMain(argc, argv); }
