// The fake engine's workspace backend side: what KorvelWorkspace does with --stdio or --catalog.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"

namespace fake {

// True when the arguments ask for the backend protocol rather than a plain run.
bool wantsWorkspaceBackend(const std::vector<std::string>& args);

// Speaks the backend protocol on the standard streams as `script` says; the exit code.
int runWorkspaceBackend(const std::vector<std::string>& args, const korvel::Json& script,
                        const std::filesystem::path& folder);

}  // namespace fake
