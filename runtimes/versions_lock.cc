#include "runtimes/versions_lock.h"

#include <stdexcept>

#include "platform/lock.h"

namespace hub {

LockFile lockVersions(const std::filesystem::path& versions) {
    korvel::platform::Handle file = korvel::platform::openLockFile(versions / kVersionsLockName);
    if (!file || korvel::platform::tryLock(file) != korvel::platform::LockAttempt::Taken) {
        throw std::runtime_error("Korvel versions are busy or the folder is not writable");
    }
    return LockFile(std::move(file));
}

}  // namespace hub
