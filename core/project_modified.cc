#include "core/project_modified.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/folders.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

// Raises newest to the entries of the folder, and with depth 2 to those of its sub-folders.
void raiseToEntries(const platform::Handle& folder, int depth, std::int64_t& newest) {
    for (const platform::FolderEntry& entry : platform::plainEntries(folder)) {
        newest = std::max(newest, entry.writeSeconds);
        if (depth > 1 && entry.folder) {
            if (const platform::Handle inner = platform::openEntry(folder, entry.name, true)) {
                raiseToEntries(inner, depth - 1, newest);
            }
        }
    }
}

}  // namespace

std::int64_t projectModified(const fs::path& manifest, std::int64_t format) {
    const fs::path folder = manifest.parent_path();
    std::int64_t newest = std::max(platform::writeSeconds(manifest).value_or(0),
                                   platform::writeSeconds(folder / "Input.actions").value_or(0));
    // Opening without following a link refuses a base that is one.
    const platform::Handle base =
        platform::openEntry(platform::Handle(), format >= 3 ? folder / "Assets" : folder, true);
    if (!base) {
        return newest;
    }
    struct AssetFolder {
        const char* name;
        int depth;
        std::int64_t sinceFormat;
    };
    constexpr AssetFolder kAssetFolders[] = {{"Scenes", 1, 2}, {"Scripts", 1, 2}, {"Materials", 2, 3}};
    for (const AssetFolder& asset : kAssetFolders) {
        if (format < asset.sinceFormat) {
            continue;
        }
        if (const platform::Handle assets = platform::openEntry(base, asset.name, true)) {
            raiseToEntries(assets, asset.depth, newest);
        }
    }
    return newest;
}

}  // namespace hub
