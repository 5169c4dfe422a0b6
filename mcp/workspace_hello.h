// The workspace backend's command lines, the engine it runs from as a session keeps it, and the
// checks on its hello, the first line of a session and the whole output of a catalog run.
#pragma once

#include "core/command_line.h"
#include "core/json.h"
#include "core/runtime.h"

namespace hub::mcp {

// The hello: {"protocol": 1, "version": the engine's, "tools": [definitions]}.
using WorkspaceHello = korvel::Json;

// KorvelWorkspace in the engine folder, run there with "--catalog", or with "--stdio" and then
// "--read-only" and "--guest" as asked.
korvel::LaunchCommand backendCommand(const Runtime& runtime, bool catalog, bool readOnly, bool guest);

// An engine from its installation view; throws std::invalid_argument "Invalid pinned workspace
// engine" unless it is ready, its folder absolute and its version valid.
Runtime parseRuntime(const korvel::Json& install);

// The hello's tool definitions, once the protocol, the version and every tool's name, input
// schema and annotations pass; otherwise a BackendError of kind protocol, version_mismatch or
// catalog.
korvel::Json validateCatalog(const Runtime& runtime, const WorkspaceHello& hello);

}  // namespace hub::mcp
