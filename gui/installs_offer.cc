#include "gui/installs_offer.h"

#include <algorithm>

#include "core/format_size.h"
#include "gui/view.h"

namespace hub {

bool installedVersion(const std::vector<Runtime>& installs, const std::string& version) {
    for (const Runtime& install : installs) {
        if (install.version == version && install.ready) return true;
    }
    return false;
}

bool brokenVersion(const std::vector<Runtime>& installs, const std::string& version) {
    for (const Runtime& install : installs) {
        if (install.version == version && install.managed && !install.ready) return true;
    }
    return false;
}

std::string offerDetail(const Release* release, const OfferCatalog& catalog) {
    if (release != nullptr) {
        std::string detail = channelLabel(release->channel) + "  \u00B7  " +
                             formatSize(static_cast<std::uint64_t>(std::max<std::int64_t>(release->bytes, 0)));
        if (catalog.feedKind != "official") detail += "  \u00B7  " + catalog.feed;
        return detail;
    }
    if (catalog.feed.empty()) return "Release catalog disabled";
    if (!catalog.error.empty()) return "Catalog unavailable";
    if (catalog.requested && !catalog.loading) return "No " + catalog.channel + " release in this catalog";
    return "Checking for releases\u2026";
}

}  // namespace hub
