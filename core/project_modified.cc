/*
 * Finds the newest write time of a project by starting from the manifest's time and raising it
 * with the entries it can read. The asset folders are looked up in the project folder itself below
 * format 3 and in its Assets folder from format 3 on. What cannot be opened adds nothing, so the
 * result is never below the manifest's time.
 */
#include "core/project_modified.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/files.h"
#include "platform/folders.h"

namespace hub {

namespace platform = korvel::platform;

namespace {

// Raises newest to the entries of the folder, and with depth 2 to those of its sub-folders.
void raiseToEntries(const platform::Handle& folder, int depth, std::int64_t& newest) {
    platform::visitPlainEntries(folder, [&](const platform::FolderEntry& entry) {
        newest = std::max(newest, entry.writeSeconds);
        if (depth > 1 && entry.folder) {
            if (const platform::Handle inner = platform::openEntry(folder, entry.name, true)) {
                raiseToEntries(inner, depth - 1, newest);
            }
        }
    });
}

}  // namespace

std::int64_t projectModified(const platform::Handle& projectFolder, bool plainFolder, std::int64_t manifestSeconds,
                             std::int64_t format) {
    static const std::filesystem::path kInputName = "Input.actions";
    static const std::filesystem::path kAssetsName = "Assets";
    std::error_code unread;
    const std::optional<platform::EntryStatus> input = platform::entryStatusAt(projectFolder, kInputName, true, unread);
    std::int64_t newest = std::max(manifestSeconds, input ? input->writeSeconds : 0);
    // Opening without following a link refuses an Assets folder that is one.
    const platform::Handle assets =
        format >= 3 ? platform::openEntry(projectFolder, kAssetsName, true) : platform::Handle();
    // Below format 3 the base is the caller's folder, so plainFolder has to tell whether it is a
    // link; for Assets the opening above has already settled that.
    const platform::Handle& base = format >= 3 ? assets : projectFolder;
    if (!base || (format < 3 && !plainFolder)) {
        return newest;
    }
    struct AssetFolder {
        std::filesystem::path name;
        int depth;
        std::int64_t sinceFormat;
    };
    // Format 2 skips Materials. From format 3 on, depth 2 counts Materials/Metal and
    // Materials/Metal/a.mat, but nothing inside a folder below Metal.
    static const AssetFolder kAssetFolders[] = {{"Scenes", 1, 2}, {"Scripts", 1, 2}, {"Materials", 2, 3}};
    for (const AssetFolder& asset : kAssetFolders) {
        if (format < asset.sinceFormat) {
            continue;
        }
        if (const platform::Handle folder = platform::openEntry(base, asset.name, true)) {
            raiseToEntries(folder, asset.depth, newest);
        }
    }
    return newest;
}

}  // namespace hub
