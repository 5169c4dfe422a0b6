#include "runtimes/engine_rename.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/version.h"
#include "platform/files.h"
#include "runtimes/runtime_in_use.h"

namespace hub {

namespace {

constexpr int kAttempts = 7;
constexpr std::chrono::milliseconds kFirstPause(15);

// The transient refusals of a rename on this system: a mount point or a busy program file.
bool isTransient(int error) { return error == EBUSY || error == ETXTBSY; }

}  // namespace

void renameEngineFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    int error = 0;
    std::chrono::milliseconds pause = kFirstPause;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        error = korvel::platform::renameWithoutReplacingDurably(from, to);
        if (error == 0) {
            return;
        }
        if (!isTransient(error) || attempt == kAttempts) {
            break;
        }
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
    if (isValidVersion(from.filename().native())) {
        findRuntimeUsers(from);
    }
    throw std::runtime_error("Cannot rename the engine folder (system error " + std::to_string(error) +
                             "). Check folder access.");
}

}  // namespace hub
