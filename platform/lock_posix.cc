/*
 * A lock here is a flock on an open descriptor, so the returned Handle is the lock, and closing it
 * is what lets go. tryNamedLock turns a name into a path in the runtime folder for tryLockPath,
 * which opens, locks and only then checks the path.
 */
#include "platform/lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/errno_posix.h"
#include "platform/paths.h"

namespace korvel::platform {

Handle openLockFile(const std::filesystem::path& path) {
    // Without O_CLOEXEC a program started from here would inherit the open file and keep the lock
    // after our handle closes.
    return Handle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

LockAttempt tryLock(const Handle& file) {
    if (retryOnInterrupt([&] { return ::flock(file.get(), LOCK_EX | LOCK_NB); }) != 0) {
        return errno == EWOULDBLOCK ? LockAttempt::Busy : LockAttempt::Failed;
    }
    return LockAttempt::Taken;
}

bool isLockFileAt(const Handle& file, const std::filesystem::path& path) {
    const std::optional<FileStatus> held = fileStatus(file);
    return held && held->links > 0 && entryIdentity(path) == held->identity;
}

std::optional<Handle> tryLockPath(const std::filesystem::path& path, std::error_code& error) {
    // Each new open finds the file that replaced the last one; a path that keeps changing under
    // us is someone else at work.
    constexpr int kOpens = 3;
    error.clear();
    for (int open = 0; open < kOpens; ++open) {
        Handle file = openLockFile(path);
        if (!file) {
            error.assign(errno, std::generic_category());
            return std::nullopt;
        }
        const LockAttempt attempt = tryLock(file);
        if (attempt == LockAttempt::Busy) return std::nullopt;
        if (attempt == LockAttempt::Failed) {
            error.assign(errno, std::generic_category());
            return std::nullopt;
        }
        // If the holder removed the file between our open and our lock, we hold a file with 0
        // links while the next taker creates a new one; this handle then closes and the loop opens
        // again.
        if (isLockFileAt(file, path)) return file;
    }
    // The error is still clear, so callers see the same result as for Busy.
    return std::nullopt;
}

std::optional<Handle> tryNamedLock(std::string_view name) {
    const std::filesystem::path path = runtimeFolder() / std::string(name);
    std::error_code error;
    std::optional<Handle> lock = tryLockPath(path, error);
    if (error) throw std::system_error(error, "lock " + path.string());
    return lock;
}

}  // namespace korvel::platform
