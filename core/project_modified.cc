#include "core/project_modified.h"

#include <algorithm>
#include <system_error>

#include "core/file_times.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

std::int64_t writeSeconds(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    return error ? 0 : unixSeconds(time);
}

// An entry whose own attributes can be read and that is not a link.
bool isPlainEntry(const fs::file_status& status, const std::error_code& error) {
    return !error && fs::status_known(status) && status.type() != fs::file_type::not_found && !fs::is_symlink(status);
}

bool isPlainEntry(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return isPlainEntry(status, error);
}

// Raises newest to the entries of the folder, and with depth 2 to those of its sub-folders.
void raiseToEntries(const fs::path& folder, int depth, std::int64_t& newest) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = entry->symlink_status(statusError);
        if (!isPlainEntry(status, statusError)) {
            continue;
        }
        newest = std::max(newest, writeSeconds(entry->path()));
        if (depth > 1 && fs::is_directory(status)) {
            raiseToEntries(entry->path(), depth - 1, newest);
        }
    }
}

}  // namespace

std::int64_t projectModified(const fs::path& manifest, std::int64_t format) {
    const fs::path folder = manifest.parent_path();
    std::int64_t newest = std::max(writeSeconds(manifest), writeSeconds(folder / "Input.actions"));
    const fs::path base = format >= 3 ? folder / "Assets" : folder;
    if (!isPlainEntry(base)) {
        return newest;
    }
    struct AssetFolder {
        const char* name;
        int depth;
        std::int64_t sinceFormat;
    };
    constexpr AssetFolder kAssetFolders[] = {{"Scenes", 1, 2}, {"Scripts", 1, 2}, {"Materials", 2, 3}};
    for (const AssetFolder& asset : kAssetFolders) {
        if (format >= asset.sinceFormat && isPlainEntry(base / asset.name)) {
            raiseToEntries(base / asset.name, asset.depth, newest);
        }
    }
    return newest;
}

}  // namespace hub
