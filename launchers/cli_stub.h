// korvel-launcher: the root's korvel, which runs the current version's korvel in the same
// console, or serves the MCP adapter itself.
#pragma once

namespace hub {

// The current version's exit code, the adapter's, or 1 after a failure written to standard error.
int cliStubMain(int argc, char** argv);

}  // namespace hub
