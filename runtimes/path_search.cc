#include "runtimes/path_search.h"

#include <cstdlib>

#include "core/text.h"

namespace hub {

std::vector<std::filesystem::path> pathCandidates(std::string_view fileName) {
    std::vector<std::filesystem::path> candidates;
    const char* search = std::getenv("PATH");
    if (search == nullptr) {
        return candidates;
    }
    std::string_view rest = search;
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (korvel::isPathText(entry)) {
            if (std::filesystem::path folder = korvel::fromUtf8(entry); folder.is_absolute()) {
                candidates.push_back(folder / fileName);
            }
        }
        if (colon == std::string_view::npos) {
            return candidates;
        }
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace hub
