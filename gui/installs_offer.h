// What the Installs page, the catalog view and the engine offer derive from the installations
// and the state of the release catalog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/release.h"
#include "core/runtime.h"

namespace hub {

// Some ready installation has the version.
bool installedVersion(const std::vector<Runtime>& installs, const std::string& version);
// Some managed installation of the version lost files, so it is repaired rather than installed.
bool brokenVersion(const std::vector<Runtime>& installs, const std::string& version);

// A release's size as shown; a negative size shows as none.
std::string releaseSize(std::int64_t bytes);

// The catalog as the engine offer explains it.
struct OfferCatalog {
    std::string_view feed;  // the location in force; empty: updates disabled
    std::string_view feedKind;
    std::string_view channel;  // the channel in force
    std::string_view error;    // the last failed request's message
    bool requested = false;
    bool loading = false;
};

// The line under the offer's title: the release's channel, size and, for a catalog of the
// user's own, its location; without a release, what keeps one from being offered.
// Written into detail, whose storage is reused from frame to frame.
void offerDetail(const Release* release, const OfferCatalog& catalog, std::string& detail);

}  // namespace hub
