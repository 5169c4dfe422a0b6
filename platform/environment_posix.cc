/*
 * Copies the process's environment block into strings, so that later changes to environ leave the
 * returned entries alone.
 */
#include "platform/environment.h"

extern char** environ;

namespace korvel::platform {

std::optional<std::vector<std::string>> environmentEntries() {
    if (environ == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

}  // namespace korvel::platform
