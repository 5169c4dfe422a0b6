/*
 * Tries the sources for codex in a fixed order and returns the first that passes isExecutableFile,
 * throwing when none does.
 */
#include "runtimes/codex_find.h"

#include <cstdlib>
#include <stdexcept>

#include "core/text.h"
#include "platform/files.h"
#include "runtimes/path_search.h"

namespace hub {

namespace fs = std::filesystem;

bool isExecutableFile(const fs::path& path) {
    return path.is_absolute() && korvel::platform::isExecutableRegularFile(path);
}

fs::path findCodexPackage() { return {}; }

fs::path findCodex() {
    if (const char* chosen = std::getenv("KORVEL_CODEX"); chosen != nullptr && *chosen != '\0') {
        // A chosen path that fails ends the search instead of falling back to PATH, so another
        // codex is not used silently. An empty variable counts as unset.
        if (!korvel::isPathText(chosen) || !isExecutableFile(korvel::fromUtf8(chosen))) {
            throw std::runtime_error("KORVEL_CODEX must point to an installed codex");
        }
        return korvel::fromUtf8(chosen);
    }
    if (fs::path package = findCodexPackage(); !package.empty()) {
        return package;
    }
    for (const fs::path& candidate : pathCandidates("codex")) {
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    throw std::runtime_error("Codex CLI not found. Set KORVEL_CODEX to the full path of codex.");
}

}  // namespace hub
