/*
 * Retries a folder rename that must not replace its target, with a doubling pause after each
 * transient failure; any other error ends the loop at once.
 */
#include "runtimes/engine_rename.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/version.h"
#include "platform/files.h"
#include "runtimes/runtime_in_use.h"

namespace hub {

namespace {

// Seven attempts leave six pauses of 15, 30, 60, 120, 240 and 480 ms, so a folder that stays busy
// blocks the calling thread for about 945 ms before the throw.
constexpr int kAttempts = 7;
constexpr std::chrono::milliseconds kFirstPause(15);

}  // namespace

void renameEngineFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::chrono::milliseconds pause = kFirstPause;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        error = korvel::platform::renameWithoutReplacingDurably(from, to);
        if (!error) {
            return;
        }
        if (!korvel::platform::isTransientRenameFailure(error) || attempt == kAttempts) {
            break;
        }
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
    if (isValidVersion(from.filename().native())) {
        findRuntimeUsers(from);
    }
    throw std::runtime_error("Cannot rename the engine folder (system error " + std::to_string(error.value()) +
                             "). Check folder access.");
}

}  // namespace hub
