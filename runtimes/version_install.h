// Installing an engine version from a release catalog into the versions folder, or repairing a
// managed copy in place: the new copy is built whole in a staging folder and renamed into place.
#pragma once

#include <filesystem>
#include <string_view>

#include "runtimes/runtime_package.h"

namespace hub {

// A new, empty folder at the path, owned: dropping it removes the folder and what it holds.
// An existing folder of that name throws and is left alone.
StagingFolder createPrivateFolder(const std::filesystem::path& path);

// Puts the version from the catalog into versions/<version>, under the versions lock. A repair
// replaces a managed copy and carries its editor layout, recent list and screenshots over;
// when the swap fails the old copy stays as it was.
void installVersion(std::string_view catalog, std::string_view version, const std::filesystem::path& versions,
                    bool repair);

}  // namespace hub
