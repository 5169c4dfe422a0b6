// The history of hub.json: the projects the user opened or marked, newest first, and those
// hidden from the list.
#pragma once

#include <filesystem>
#include <optional>

#include "core/json.h"
#include "core/project.h"

namespace hub {

// The history array of a settings document; empty when absent, "Expected array" when it is
// not one.
const korvel::Json::Array& historyOf(const korvel::Json& settings);

// Whether a history entry, visible or hidden, stands for the manifest.
bool namesManifest(const korvel::Json& entry, const std::filesystem::path& manifest);

// Puts the project at the front of the history, carrying over the marks of its earlier entries,
// and leaves in the record what was recorded. Hidden entries of it go, so it is visible again.
void recordHistory(korvel::Json& settings, Project& project, bool opening, std::optional<bool> favorite,
                   std::optional<bool> preferCover);

}  // namespace hub
