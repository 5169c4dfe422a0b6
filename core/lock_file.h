// Exclusive lock files that serialise the writers of shared files across processes.
#pragma once

#include <filesystem>
#include <utility>

#include "platform/handle.h"

namespace hub {

// Holds the lock of the file at the path for as long as it lives; moving hands the lock on.
class LockFile {
public:
    LockFile(korvel::platform::Handle handle, std::filesystem::path path) noexcept
        : handle_(std::move(handle)), path_(std::move(path)) {}

    // Throws lockFile's message unless the held file is still the one at the path: once someone
    // removed or replaced it, a newcomer may hold the file the path names now, and a write that
    // needs the lock must not go ahead.
    void requireHeld() const;

private:
    korvel::platform::Handle handle_;
    std::filesystem::path path_;
};

// Takes the lock file at the path, creating it when absent; a holder elsewhere is waited for
// about two seconds. The lock is not re-entrant: a second lock of the same file while the first
// is held fails, in this process too. The file itself is never deleted; should someone remove
// or replace it, the lock is that of the file the path names now, and the old holder sees that
// only through requireHeld.
LockFile lockFile(const std::filesystem::path& path);

}  // namespace hub
