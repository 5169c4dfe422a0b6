// The version of this hub build, which catalog hub releases are compared with.
#pragma once

#include <string_view>

namespace hub {

// Set by the build (KORVEL_HUB_VERSION in CMake), so that one source tree can build two versions.
extern const std::string_view kHubVersion;

}  // namespace hub
