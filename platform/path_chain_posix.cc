/*
 * Walks the path one openat at a time and keeps just the newest descriptor, which is the folder
 * for the next element and in the end the file handed out. Every early return sets a failure and
 * leaves the chain's file empty.
 */
#include "platform/path_chain.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace korvel::platform {

namespace fs = std::filesystem;

namespace {

// Under O_NOFOLLOW a link gives ELOOP as the file and ENOTDIR as a folder opened with O_DIRECTORY;
// a missing element (ENOENT) is Unopenable.
PathChain::Failure failureOf(int error) {
    return error == ELOOP || error == ENOTDIR ? PathChain::Failure::Unsafe : PathChain::Failure::Unopenable;
}

}  // namespace

PathChain openPathChain(const fs::path& path) {
    PathChain chain;
    Handle folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        chain.failure = PathChain::Failure::Unopenable;
        return chain;
    }
    const fs::path relative = path.relative_path();
    auto element = relative.begin();
    for (auto next = element; element != relative.end(); element = next) {
        ++next;
        const bool last = next == relative.end();
        // O_NONBLOCK keeps the open from hanging on a FIFO without a writer before fstat can
        // refuse it.
        const int flags = last ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH | O_DIRECTORY;
        Handle opened(::openat(folder.get(), element->c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
        if (!opened) {
            chain.failure = failureOf(errno);
            return chain;
        }
        struct stat info {};
        if (::fstat(opened.get(), &info) != 0) {
            chain.failure = PathChain::Failure::Unopenable;
            return chain;
        }
        const bool expected = last ? S_ISREG(info.st_mode) && info.st_nlink == 1 : S_ISDIR(info.st_mode);
        if (!expected) {
            chain.failure = PathChain::Failure::Unsafe;
            return chain;
        }
        folder = std::move(opened);
    }
    // For "/" the loop never ran and the handle is still the root folder, which must not go out as
    // a file.
    if (relative.empty()) {
        chain.failure = PathChain::Failure::Unsafe;
        return chain;
    }
    chain.file = std::move(folder);
    return chain;
}

}  // namespace korvel::platform
