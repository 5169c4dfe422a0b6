// The KorvelMcp program: its command line, its stream set-up and the loop that answers the
// agent one line at a time.
#pragma once

#include "mcp/session.h"

namespace hub::mcp {

// The command line after the program name: the options, and whether the first is --hosted-v1.
// Throws "Missing adapter option", "Use a short agent name" or the usage message.
SessionOptions parseOptions(int argc, char** argv);

// Serves the agent until its input ends and returns 0; everything else leaves by exception.
int run(int argc, char** argv);

}  // namespace hub::mcp

// The program entry: what run returns, or 1 with the message on standard error.
int mcpServerMain(int argc, char** argv);
