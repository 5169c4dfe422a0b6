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

std::string releaseSize(std::int64_t bytes) {
    return formatSize(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)));
}

void offerDetail(const Release* release, const OfferCatalog& catalog, std::string& detail) {
    if (release != nullptr) {
        detail.assign(channelLabel(release->channel));
        detail += "  \u00B7  ";
        detail += releaseSize(release->bytes);
        if (catalog.feedKind != "official") {
            detail += "  \u00B7  ";
            detail += catalog.feed;
        }
    } else if (catalog.feed.empty()) {
        detail.assign("Release catalog disabled");
    } else if (!catalog.error.empty()) {
        detail.assign("Catalog unavailable");
    } else if (catalog.requested && !catalog.loading) {
        detail.assign("No ");
        detail += catalog.channel;
        detail += " release in this catalog";
    } else {
        detail.assign("Checking for releases\u2026");
    }
}

}  // namespace hub
