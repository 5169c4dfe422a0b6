/*
 * Maps the two release channels to their catalog addresses and back, with both directions using
 * the same two strings so that they agree.
 */
#include "core/release_server.h"

#include <stdexcept>

namespace hub {

namespace {

std::string addressOf(std::string_view path) { return "https://" + std::string(kReleaseHost) + std::string(path); }

const std::string& stableCatalog() {
    // Built on the first call and kept from then on, so later comparisons build no string.
    static const std::string address = addressOf("/downloads/catalog.json");
    return address;
}

const std::string& previewCatalog() {
    static const std::string address = addressOf("/downloads/preview/catalog.json");
    return address;
}

}  // namespace

std::string officialChannel(std::string_view address) {
    // The comparison is exact, so a different letter case or an added query makes the address
    // unofficial.
    if (address == stableCatalog()) {
        return "stable";
    }
    if (address == previewCatalog()) {
        return "preview";
    }
    return {};
}

std::string officialCatalog(std::string_view channel) {
    if (channel == "stable") {
        return stableCatalog();
    }
    if (channel == "preview") {
        return previewCatalog();
    }
    throw std::runtime_error("Expected a stable or preview release channel");
}

}  // namespace hub
