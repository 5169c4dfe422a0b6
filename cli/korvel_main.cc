// The korvel console program.
#include "cli/entry.h"

int main(int argc, char** argv) { return hub::cliMain(argc, argv); }
