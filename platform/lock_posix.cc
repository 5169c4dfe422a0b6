#include "platform/lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace korvel::platform {

Handle openLockFile(const std::filesystem::path& path) {
    return Handle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

LockAttempt tryLock(const Handle& file) {
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return LockAttempt::Busy;
        }
        if (errno != EINTR) {
            return LockAttempt::Failed;
        }
    }
    return LockAttempt::Taken;
}

std::optional<Handle> tryNamedLock(std::string_view name) {
    const std::filesystem::path path = runtimeFolder() / std::string(name);
    Handle file = openLockFile(path);
    if (!file) {
        throw std::system_error(errno, std::generic_category(), "open " + path.string());
    }
    switch (tryLock(file)) {
        case LockAttempt::Taken:
            return file;
        case LockAttempt::Busy:
            return std::nullopt;
        case LockAttempt::Failed:
            break;
    }
    throw std::system_error(errno, std::generic_category(), "flock " + path.string());
}

}  // namespace korvel::platform
