// Moving the Hub storage folder to another folder, or back to the default one, by rewriting the
// pointer file HubStorage.json. Only the settings file is carried over.
#pragma once

#include <filesystem>

namespace hub {

// An empty target means the default storage folder. The target must be empty or already hold a
// Hub profile; an empty target receives a copy of the current settings.
void setHubHome(const std::filesystem::path& target);

}  // namespace hub
