// The last step every Cloud flow shares: one editor run, then the project tracked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/hub.h"
#include "core/project.h"

namespace hub {

// Runs the plan's editor with `args` (no cancelling) and returns the manifest as tracked.
Project runCloudEditor(Hub& hub, korvel::LaunchCommand plan, std::vector<std::string> args,
                       const std::filesystem::path& manifest);

}  // namespace hub
