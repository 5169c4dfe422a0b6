// The release catalog document (korvel-releases-v1): the engine releases it lists and the
// hub release it may describe, with every check made on them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel.h"
#include "core/release.h"

namespace hub {

// The engine releases in the order of the document; the first bad entry refuses the catalog.
std::vector<Release> parseReleaseCatalog(std::string_view location, CancelFlag cancel);

// The same releases, newest version first.
std::vector<Release> readReleases(std::string_view location, CancelFlag cancel);

// The hub release for the channel asked for, or none when the catalog describes none.
std::optional<Release> parseHubRelease(std::string_view location, CancelFlag cancel, std::string_view channel);

// Throws "Invalid Hub release metadata" when the hub release breaks a rule.
void validateHubRelease(const Release& release, std::string_view location);

}  // namespace hub
