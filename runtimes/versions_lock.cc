#include "runtimes/versions_lock.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/lock.h"

namespace hub {

LockFile lockVersions(const std::filesystem::path& versions) {
    std::error_code error;
    std::optional<korvel::platform::Handle> file = korvel::platform::tryLockPath(versions / kVersionsLockName, error);
    if (!file) {
        throw std::runtime_error("Korvel versions are busy or the folder is not writable");
    }
    return LockFile(std::move(*file));
}

}  // namespace hub
