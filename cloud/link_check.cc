/*
 * Refuses a project link by throwing and returns nothing otherwise. A Cloud link must be its
 * prefix followed by exactly a UUID; other links are left to parseProjectLink.
 */
#include <stdexcept>
#include <string_view>

#include "cloud/cloud_id.h"
#include "cloud/project_links.h"
#include "core/project_link.h"
#include "core/text.h"

namespace hub {

namespace {

constexpr std::size_t kLinkLimit = 4096;

}  // namespace

void checkProjectLink(std::string_view link) {
    const auto refuse = [] { throw std::invalid_argument("Expected a Korvel project link without credentials"); };
    if (link.size() > kLinkLimit) refuse();
    // Both kinds of link must be printable ASCII without spaces.
    for (unsigned char byte : link) {
        if (byte < 33 || byte > 126) refuse();
    }
    if (link.starts_with(kCloudLinkPrefix)) {
        if (!korvel::cloud::isUuid(link.substr(kCloudLinkPrefix.size()))) refuse();
        return;
    }
    korvel::fromUtf8(link);
    parseProjectLink(link);
}

}  // namespace hub
