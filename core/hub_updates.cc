// The releases of the catalog in force and the hub's own updates, offered only by the official
// catalogs.
#include <stdexcept>

#include "core/hub.h"
#include "core/hub_version.h"
#include "core/version.h"
#include "runtimes/hub_installer.h"

namespace hub {

namespace {

bool isNewerHub(const Release& release) {
    // Validity is tested first, so versionLess gets only a well-formed release version. An equal
    // version is not newer.
    return isValidVersion(release.version) && versionLess(kHubVersion, release.version);
}

// A ready installation already gives the release, or a newer one of its channel.
bool coveredBy(const Release& release, const std::vector<Runtime>& installations) {
    for (const Runtime& runtime : installations) {
        if (!runtime.ready) continue;
        // The same version covers a release whatever its channel, a higher one only within its
        // channel: a ready 1.2.0 of channel A covers release 1.2.0 of channel B, but not 1.1.0 of
        // B.
        if (runtime.version == release.version ||
            (runtime.channel == release.channel && versionLess(release.version, runtime.version))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Release> Hub::releases(CancelFlag cancel) const { return readReleases(catalogFor(""), cancel); }

std::optional<Release> Hub::latestRelease(std::string channel) const {
    if (channel.empty()) channel = effectiveChannel();
    const std::vector<Runtime> installations = runtimes();
    // The first uncovered release of the channel is returned, so the result rests on the order in
    // which readReleases lists them.
    for (const Release& release : readReleases(catalogFor(channel), nullptr)) {
        if (release.channel == channel && !coveredBy(release, installations)) return release;
    }
    return std::nullopt;
}

std::optional<Release> Hub::checkHubUpdate(CancelFlag cancel) const {
    if (feedKind() != "official") {
        return std::nullopt;
    }
    std::optional<Release> release = parseHubRelease(feed(), cancel, effectiveChannel());
    if (!release || !isNewerHub(*release)) {
        return std::nullopt;
    }
    return release;
}

std::filesystem::path Hub::downloadHubUpdate(const Release& release, CancelFlag cancel) const {
    // Repeats the conditions of checkHubUpdate, because the release comes from the caller and the
    // feed or channel may have changed since it was offered. It also means the version has passed
    // isValidVersion before it names a folder below.
    if (feedKind() != "official" || release.channel != effectiveChannel() || !isNewerHub(release)) {
        throw std::runtime_error("Hub update unavailable");
    }
    return downloadHubInstaller(feed(), release, home_ / "updates" / release.version, cancel);
}

}  // namespace hub
