// Launch plans for the engine's programs: which program of which installation, in which folder,
// with which arguments.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/command_line.h"
#include "core/hub.h"
#include "core/project.h"
#include "core/runtime.h"

namespace hub {

// The plan of the "editor", "player" or "lsp" of the runtime for the project (a record with an
// empty file gives a plan without project arguments).
korvel::LaunchCommand runtimeToolCommand(const Runtime& runtime, const Project& project, std::string_view kind,
                                         bool offline);

// The editor of the project's engine with no arguments; callers append their own.
korvel::LaunchCommand editorCommand(Hub& hub, const std::filesystem::path& projectPath);

}  // namespace hub
