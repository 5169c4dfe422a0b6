/*
 * Checks Cloud project ids and builds request paths from them, refusing a malformed id before it
 * can become part of a path.
 */
#include "cloud/cloud_id.h"

#include <cstddef>
#include <stdexcept>

namespace korvel::cloud {

bool isUuid(std::string_view text) noexcept {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // These places split the text into groups of 8, 4, 4, 4 and 12 digits. Upper-case hex
        // digits are refused.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string projectPath(std::string_view id, std::string_view rest) {
    if (!isUuid(id)) {
        throw std::invalid_argument("Expected a cloud project UUID");
    }
    std::string path = "/api/v1/projects/";
    path.append(id).append("/").append(rest);
    return path;
}

}  // namespace korvel::cloud
