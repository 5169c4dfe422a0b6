// The maker's release server and the official release catalogs on it.
#pragma once

#include <string>
#include <string_view>

namespace hub {

inline constexpr std::string_view kReleaseServer = "https://releases.korvel.dev";

inline const std::string kOfficialStableCatalog = std::string(kReleaseServer) + "/downloads/catalog.json";
inline const std::string kOfficialPreviewCatalog = std::string(kReleaseServer) + "/downloads/preview/catalog.json";

}  // namespace hub
