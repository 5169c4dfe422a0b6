/*
 * Takes an HTTPS location apart into server and path and builds the request URL from the checked
 * pieces. httpsResourceUrl first refuses characters that would blur that split, then tests scheme,
 * server and path in turn. The scheme is written back in lower case, while server and path keep
 * their spelling.
 */
#include "runtimes/catalog_address.h"

#include <algorithm>
#include <stdexcept>

#include "core/ascii.h"
#include "runtimes/install_files.h"

namespace hub {

namespace {

constexpr std::string_view kScheme = "https://";
constexpr const char* kNotPublic = "Expected a public HTTPS catalog URL without credentials";

bool isPort(std::string_view digits) {
    // Five digits at most keep std::stoi in range: 99999 still converts and then fails the range
    // test below.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int port = std::stoi(std::string(digits));
    return port >= 1 && port <= 65535;
}

// Host and optional port; an IPv6 literal keeps its brackets.
bool isServer(std::string_view authority) {
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
        return false;
    }
    // In "[::1]:8443" the first colon lies inside the brackets, so hostEnd moves to 5, just behind
    // them; "[::1]" alone gives npos, which means no port.
    std::size_t hostEnd = authority.find(':');
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        hostEnd = close + 1 == authority.size() ? std::string_view::npos : close + 1;
        if (hostEnd != std::string_view::npos && authority[hostEnd] != ':') {
            return false;
        }
    }
    if (hostEnd == 0) {
        return false;
    }
    // Without brackets a second colon ends up in the port text and is refused there.
    return hostEnd == std::string_view::npos || isPort(authority.substr(hostEnd + 1));
}

}  // namespace

bool isHttpsLocation(std::string_view location) {
    return korvel::asciiLower(location.substr(0, kScheme.size())) == kScheme;
}

std::string httpsResourceUrl(std::string_view location, std::string_view resource) {
    require(location.find_first_of("?#\\") == std::string_view::npos, "Expected a direct HTTPS catalog URL");
    require(isHttpsLocation(location), kNotPublic);
    const std::string_view rest = location.substr(kScheme.size());
    const std::size_t pathStart = rest.find('/');
    require(pathStart != std::string_view::npos, kNotPublic);
    const std::string_view authority = rest.substr(0, pathStart);
    const std::string_view path = rest.substr(pathStart);
    require(isServer(authority), kNotPublic);
    require(path.starts_with('/') && !path.ends_with('/'), "Expected an HTTPS catalog file");
    std::string requestPath(path);
    if (!resource.empty()) {
        // "/hub/catalog.json" with "packages/a" becomes "/hub/packages/a".
        requestPath = std::string(path.substr(0, path.rfind('/') + 1)) + std::string(resource);
    }
    return std::string(kScheme) + std::string(authority) + requestPath;
}

}  // namespace hub
