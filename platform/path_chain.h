// A file opened element by element from "/" without following links, with every folder on its
// path held open, so that none of them can be swapped for a link while the chain is held.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/handle.h"

namespace korvel::platform {

struct PathChain {
    enum class Failure {
        None,
        Unsafe,      // a link, a non-regular file or a file with a second hard link
        Unopenable,  // an element that could not be opened for another reason
    };
    std::vector<Handle> folders;  // "/" first
    Handle file;                  // open for reading
    Failure failure = Failure::None;
};

// Opens the absolute path's folders with O_PATH and its file for reading, all with O_NOFOLLOW;
// stops at the first element that fails, with the reason.
PathChain openPathChain(const std::filesystem::path& path);

// Whether this process may create and remove entries in the folder.
bool isWritableFolder(const std::filesystem::path& path) noexcept;

}  // namespace korvel::platform
