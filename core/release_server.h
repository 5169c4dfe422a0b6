// The maker's release server: the one host of the two official release catalogs, and the
// addresses of those catalogs.
#pragma once

#include <string>
#include <string_view>

namespace hub {

// The build's setting for the release server.
inline constexpr std::string_view kReleaseHost = "releases.korvel.dev";

// "stable" or "preview" for the official catalog address of that channel, compared byte for
// byte; the empty string for any other address.
std::string officialChannel(std::string_view address);

// The official catalog address of "stable" or "preview"; any other channel throws
// "Expected a stable or preview release channel".
std::string officialCatalog(std::string_view channel);

}  // namespace hub
