// Which folder holds this user's hub data (the Hub storage folder), and what may serve as one.
#pragma once

#include <filesystem>

namespace hub {

// Korvel/Hub under the user's data folder, validated: links up to the data folder are resolved,
// links below it refused.
std::filesystem::path defaultHubHome();

// The default storage folder as the data folder is spelled, links unresolved and unchecked; for
// recognising paths that others wrote through that spelling.
std::filesystem::path spelledDefaultHubHome();

// KORVEL_HUB_HOME when set, else the folder named by HubStorage.json beside the default home,
// else the default home.
std::filesystem::path hubHome();

// Whether KORVEL_HUB_HOME is set and not empty; the storage folder cannot be moved then.
bool hubHomeOverridden();

// An absolute folder on a local drive, below the root, with portable names and no file or link
// where a folder of it exists; returned with the links of its existing part resolved. Missing
// folders are allowed and nothing is created.
std::filesystem::path validateHubFolder(const std::filesystem::path& path);

// The editor's own folder inside a storage folder, validated; being below the storage folder, it
// and the storage folder's path must hold no link.
std::filesystem::path editorDir(const std::filesystem::path& home);

}  // namespace hub
