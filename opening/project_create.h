// New projects made by the engine's editor: empty ones and copies of a template project.
#pragma once

#include <filesystem>
#include <string>

#include "core/hub.h"
#include "core/project.h"
#include "core/runtime.h"

namespace hub {

// A copy of the template project; without a version (and without zUp) the template's pin
// chooses the engine.
Project createProjectFrom(Hub& hub, const std::filesystem::path& templatePath, const std::filesystem::path& folder,
                          bool zUp, std::string version);

// Runs the editor of the runtime to make the project in the folder, then pins it to that
// engine and enters it in the history.
Project createProjectWithEditor(Hub& hub, const Runtime& runtime, const std::filesystem::path& folder,
                                const std::filesystem::path& templateManifest, bool zUp);

}  // namespace hub
