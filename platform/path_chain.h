// A file opened element by element from "/" without following links: each element is opened
// inside the folder opened before it, so a link anywhere on the path is refused, and whoever
// reads through the chain's descriptor reads that file even if its path is changed afterwards.
#pragma once

#include <filesystem>

#include "platform/handle.h"

namespace korvel::platform {

struct PathChain {
    enum class Failure {
        None,
        Unsafe,      // a link, a non-regular file or a file with a second hard link
        Unopenable,  // an element that could not be opened for another reason
    };
    Handle file;  // open for reading
    Failure failure = Failure::None;
};

// Opens the absolute path's folders with O_PATH, each inside the one before, and its file for
// reading, all with O_NOFOLLOW; stops at the first element that fails, with the reason.
PathChain openPathChain(const std::filesystem::path& path);

}  // namespace korvel::platform
