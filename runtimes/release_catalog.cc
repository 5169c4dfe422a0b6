#include "runtimes/release_catalog.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/ascii.h"
#include "core/release_server.h"
#include "core/sha256.h"
#include "core/version.h"
#include "runtimes/catalog_stream.h"
#include "runtimes/install_files.h"
#include "runtimes/release_channel.h"

namespace hub {

using korvel::asciiLower;

namespace {

constexpr std::size_t kCatalogLimit = 1048576;
constexpr std::string_view kCatalogFormat = "korvel-releases-v1";
constexpr std::int64_t kPackageLimit = 17179869184;
constexpr std::int64_t kInstallerLimit = 268435456;

bool isChannelName(std::string_view channel) {
    return !channel.empty() && channel.size() <= 32 && std::all_of(channel.begin(), channel.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

// The digest is read before the size here, after it in the hub release: which wrong member is
// reported first follows that order.
Release readEntry(const korvel::Json& entry) {
    Release release;
    release.version = entry.getString("version", "");
    release.channel = entry.getString("channel", "");
    release.sha256 = entry.getString("sha256", "");
    release.bytes = entry.at("bytes").asInt();
    return release;
}

Release readHubEntry(const korvel::Json& hub, std::string_view defaultChannel) {
    Release release;
    release.version = hub.getString("version", "");
    release.channel = hub.getString("channel", defaultChannel);
    release.bytes = hub.at("bytes").asInt();
    release.sha256 = hub.getString("sha256", "");
    release.signature = hub.getString("signature", "");
    return release;
}

}  // namespace

std::vector<Release> parseReleaseCatalog(std::string_view location, CancelFlag cancel) {
    const korvel::Json document = readCatalogJson(location, kCatalogLimit, cancel);
    require(document.getString("format", "") == kCatalogFormat, "Unsupported runtime catalog");
    const std::string official = officialChannel(location);
    std::vector<Release> releases;
    std::set<std::string> seen;
    for (const korvel::Json& entry : document.at("releases").asArray()) {
        Release release = readEntry(entry);
        const bool valid = isValidVersion(release.version) && seen.insert(asciiLower(release.version)).second &&
                           korvel::isSha256Hex(release.sha256) && release.bytes >= 5 &&
                           release.bytes <= kPackageLimit && isChannelName(release.channel);
        require(valid, "Invalid or duplicate release in the runtime catalog");
        if (!official.empty()) {
            require(release.channel == official && channelOfVersion(release.version) == official,
                    "Engine release does not match the official channel");
        }
        releases.push_back(std::move(release));
    }
    return releases;
}

std::vector<Release> readReleases(std::string_view location, CancelFlag cancel) {
    std::vector<Release> releases = parseReleaseCatalog(location, cancel);
    std::sort(releases.begin(), releases.end(),
              [](const Release& a, const Release& b) { return versionLess(b.version, a.version); });
    return releases;
}

std::optional<Release> parseHubRelease(std::string_view location, CancelFlag cancel, std::string_view channel) {
    const korvel::Json document = readCatalogJson(location, kCatalogLimit, cancel);
    require(document.getString("format", "") == kCatalogFormat, "Unsupported release catalog");
    if (!document.contains("hub")) {
        return std::nullopt;
    }
    Release release = readHubEntry(document.at("hub"), channel);
    require(release.channel == channel, "Unexpected Hub release channel");
    validateHubRelease(release, location);
    return release;
}

void validateHubRelease(const Release& release, std::string_view location) {
    const std::string official = officialChannel(location);
    const bool valid = release.version.size() <= 50 && !release.channel.empty() &&
                       channelOfVersion(release.version) == release.channel &&
                       (official.empty() || release.channel == official) && korvel::isSha256Hex(release.sha256) &&
                       release.bytes >= 1 && release.bytes <= kInstallerLimit;
    require(valid, "Invalid Hub release metadata");
}

}  // namespace hub
