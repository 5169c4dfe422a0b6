// Reading folders and write times; the entries of a folder are examined relative to it, so that
// its path is walked once for all of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/handle.h"

namespace korvel::platform {

// Opens a folder, following links on the way; an empty handle on failure.
Handle openFolder(const std::filesystem::path& path);

// Opens a folder only to reach entries inside it by name, not to list it, so it needs no read
// permission: a link at the path itself is refused unless followLink is set. An empty handle on
// failure.
Handle openFolderForLookup(const std::filesystem::path& path, bool followLink);

struct FolderEntry {
    std::string_view name;
    bool folder = false;
    std::int64_t writeSeconds = 0;
};

// Hands each entry of the open folder that is not a link, as it is itself, to visit (its name
// lasts for the call only); an entry that cannot be examined is left out, and a failing read of
// the folder ends the walk.
void visitPlainEntries(const Handle& folder, const std::function<void(const FolderEntry&)>& visit);

}  // namespace korvel::platform
