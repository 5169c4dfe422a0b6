// The korvel commands that run without a Hub: starting the windowed hub, help, mcp and storage.
#pragma once

#include "cli/arguments.h"

namespace hub {

// Starts KorvelHub from korvel's own folder without waiting for it.
int startHubCommand();

int helpCommand(const Arguments& arguments);

// Runs KorvelMcp with the arguments unchanged and returns its exit code.
int mcpCommand(const Arguments& arguments);

// Prints the Hub storage folder, after moving it when a folder or --default is given.
int storageCommand(Arguments arguments);

}  // namespace hub
