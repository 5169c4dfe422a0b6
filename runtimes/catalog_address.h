// Catalog locations: the test that tells an HTTPS address from a local path, and the URL of
// the catalog or of a resource beside it.
#pragma once

#include <string>
#include <string_view>

namespace hub {

// True when the first 8 bytes, ASCII letters lowered, are "https://".
bool isHttpsLocation(std::string_view location);

// The URL to request for the HTTPS catalog at location (resource empty) or for the resource
// beside it; refuses query strings, fragments, credentials and anything but a file path.
std::string httpsResourceUrl(std::string_view location, std::string_view resource);

}  // namespace hub
