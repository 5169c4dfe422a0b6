// The windowed hub.
#include "gui/entry.h"

int main(int argc, char** argv) { return hub::hubMain(argc, argv); }
