// Staging the hub's own installer from beside a release catalog: downloaded under a temporary
// name while it is hashed, checked against the catalog's hub release, then given its final
// name; a verified installer already staged is reused.
#pragma once

#include <filesystem>
#include <string_view>

#include "runtimes/catalog_stream.h"
#include "runtimes/release_catalog.h"

namespace hub {

inline constexpr const char* kHubInstallerName = "KorvelHubUpdate.pkg";

// The path of the verified installer in the folder, which is created when missing.
std::filesystem::path downloadHubInstaller(std::string_view catalog, const Release& release,
                                           const std::filesystem::path& folder, CancelFlag cancel);

}  // namespace hub
