// The engine's own programs run for the project the user means, sharing korvel's console: the
// workspace program's project tools, the language server and the player.
#pragma once

#include <string_view>

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

// info, validate, build, capture, scenario, source, scene: the workspace program of the
// project's engine, run in korvel's working folder; returns its exit code.
int projectToolCommand(Hub& hub, std::string_view tool, Arguments arguments);

// lsp or play: the language server or the player of the project's engine (any ready one, the
// default first, without a project); returns its exit code.
int toolLauncherCommand(Hub& hub, std::string_view word, Arguments arguments);

}  // namespace hub
