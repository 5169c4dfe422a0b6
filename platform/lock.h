// Exclusive advisory locks on files, held by an open descriptor and dropped by the kernel when
// it closes or its process dies, and named locks that mark work between programs.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/files.h"

namespace korvel::platform {

// Opens the lock file, creating it when absent; a link at the path is refused, not followed.
// An empty handle on failure.
Handle openLockFile(const std::filesystem::path& path);

enum class LockAttempt { Taken, Busy, Failed };

// One attempt to hold the whole file exclusively. A second open of the same file, in this
// process or another, is Busy while the first holds it.
LockAttempt tryLock(const Handle& file);

// Whether the held lock file is still the file the path names: not removed (it keeps a link)
// and not replaced by another file (same device and inode); a link at the path does not count.
bool isLockFileAt(const Handle& file, const std::filesystem::path& path);

// Opens the lock file at the path as openLockFile does and makes one attempt to lock it. The
// lock counts only while the path still names the locked file: one removed or replaced before
// it was locked is let go and the path opened anew, so two takers never hold two files of one
// name. The held file; none with no error when someone else holds it; none with the error of a
// failed open or lock.
std::optional<Handle> tryLockPath(const std::filesystem::path& path, std::error_code& error);

// Holds the lock of the given name for this user, or none when someone holds it already; its
// file is checked as tryLockPath checks it. Throws std::system_error when the lock cannot be
// made.
std::optional<Handle> tryNamedLock(std::string_view name);

}  // namespace korvel::platform
