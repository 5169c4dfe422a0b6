// What the Korvel Cloud manifest of a project draft says: its revision, its engine and
// whether the account only views it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace korvel::cloud {

struct CloudManifest {
    std::int64_t revision = 0;
    std::string engine;          // an exact engine version, or empty when the draft pins none
    std::optional<bool> viewer;  // absent when the reply does not say
};

// Checks a manifest reply for the revision asked for (0 for the latest draft): the revision
// must be at least 1 and the one asked for, the engine null or an exact version.
CloudManifest parseCloudManifest(const Json& reply, std::int64_t requestedRevision);

// The manifest of the project's draft `revision`, 0 for the latest.
CloudManifest fetchManifest(std::string_view projectId, std::int64_t revision, std::string_view token);

}  // namespace korvel::cloud
