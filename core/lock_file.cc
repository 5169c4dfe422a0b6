#include "core/lock_file.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/file_checks.h"
#include "core/text.h"
#include "platform/lock.h"

namespace hub {

namespace platform = korvel::platform;

namespace {

std::runtime_error lockRefusal(const std::filesystem::path& path) {
    return std::runtime_error("Cannot lock Hub settings in " + korvel::toUtf8(path.parent_path()));
}

}  // namespace

void LockFile::requireHeld() const {
    if (!platform::isLockFileAt(handle_, path_)) {
        throw lockRefusal(path_);
    }
}

LockFile lockFile(const std::filesystem::path& path) {
    constexpr int kTries = 100;
    constexpr auto kPause = std::chrono::milliseconds(20);
    checkOrdinaryPath(path, false);
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        std::error_code error;
        std::optional<platform::Handle> file = platform::tryLockPath(path, error);
        if (file) {
            return LockFile(std::move(*file), path);
        }
        if (error) {
            break;
        }
        if (attempt < kTries) {
            std::this_thread::sleep_for(kPause);
        }
    }
    throw lockRefusal(path);
}

}  // namespace hub
