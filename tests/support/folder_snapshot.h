// Everything under a folder as comparable text, to show that an operation changed nothing.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace korvel::testing {

using FolderSnapshot = std::map<std::string, std::string>;

// Keys are paths relative to the folder, so snapshots of two different folders with the same
// content compare equal. A missing folder gives an empty map, just as an empty one does.
inline FolderSnapshot snapshotFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    FolderSnapshot entries;
    if (!fs::exists(fs::symlink_status(folder))) {
        return entries;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        const fs::file_status status = entry.symlink_status();
        // Tested first, on a status that does not follow links: a link to a folder is recorded by
        // its target, and the iterator by default does not descend into it.
        if (fs::is_symlink(status)) {
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            entries[name] = "folder";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

}  // namespace korvel::testing
