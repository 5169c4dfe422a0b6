// The folders of a package manifest as a list, in the order the set gives them.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "runtimes/runtime_folders.h"

namespace korvel::testing {

inline std::vector<std::filesystem::path> folderList(const hub::RuntimeFolders& folders) {
    std::vector<std::filesystem::path> list;
    folders.forEach([&list](std::string_view folder) { list.emplace_back(folder); });
    return list;
}

}  // namespace korvel::testing
