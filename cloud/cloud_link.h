// The Cloud form of project links: reusing a trusted local copy or downloading a new one.
#pragma once

#include <optional>
#include <string>

#include "core/hub.h"
#include "core/missing_version.h"
#include "core/project.h"

namespace hub {

// The project for the Cloud id of a checked link; nothing when the user cancelled.
std::optional<Project> openCloudLink(Hub& hub, const std::string& id, const std::string& version,
                                     const std::optional<ExpectedDraft>& expected);

}  // namespace hub
