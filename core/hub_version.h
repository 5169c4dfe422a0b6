// The version of this hub build, which catalog hub releases are compared with.
#pragma once

#include <string_view>

namespace hub {

inline constexpr std::string_view kHubVersion = "0.4.7";

}  // namespace hub
