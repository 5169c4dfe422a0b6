// The KorvelHub program of the installation root.
#include "launchers/hub_stub.h"

int main(int argc, char** argv) { return hub::hubStubMain(argc, argv); }
