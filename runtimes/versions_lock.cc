/*
 * Makes a single attempt at the lock file and reports every failure with the same message; on
 * success the handle moves into the returned LockFile, which the caller must keep.
 */
#include "runtimes/versions_lock.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/lock.h"

namespace hub {

LockFile lockVersions(const std::filesystem::path& versions) {
    std::error_code error;
    const std::filesystem::path path = versions / kVersionsLockName;
    std::optional<korvel::platform::Handle> file = korvel::platform::tryLockPath(path, error);
    if (!file) {
        throw std::runtime_error("Korvel versions are busy or the folder is not writable");
    }
    return LockFile(std::move(*file), path);
}

}  // namespace hub
