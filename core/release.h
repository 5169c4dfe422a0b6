// One engine release, or the hub installer release, as a release catalog lists it.
#pragma once

#include <cstdint>
#include <string>

namespace hub {

struct Release {
    std::string version;
    std::string channel;  // as written in the catalog
    std::int64_t bytes = 0;
    std::string sha256;
    std::string signature{};  // the hub release's base64 Ed25519 signature; empty for engines
    bool operator==(const Release&) const = default;
};

}  // namespace hub
