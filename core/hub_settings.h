// Reading the Hub settings file hub.json of a storage folder.
#pragma once

#include <filesystem>

#include "core/json.h"

namespace hub {

// The settings document of a storage folder: {"schema":1} when it has no hub.json yet.
// Refuses a hub.json that is a link or a folder, too large, malformed or of another schema.
korvel::Json readSettings(const std::filesystem::path& home);

}  // namespace hub
