// Exclusive lock files that serialise the writers of shared files across processes.
#pragma once

#include <filesystem>
#include <utility>

#include "platform/handle.h"

namespace hub {

// Holds the lock for as long as it lives; moving hands the lock on.
class LockFile {
public:
    explicit LockFile(korvel::platform::Handle handle) noexcept : handle_(std::move(handle)) {}

private:
    korvel::platform::Handle handle_;
};

// Takes the lock file at the path, creating it when absent; a holder elsewhere is waited for
// about two seconds. The lock is not re-entrant: a second lock of the same file while the first
// is held fails, in this process too. The file itself is never deleted; should someone remove
// or replace it, the lock is that of the file the path names now.
LockFile lockFile(const std::filesystem::path& path);

}  // namespace hub
