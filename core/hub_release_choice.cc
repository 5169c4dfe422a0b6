/*
 * Decides which release catalog the hub uses from two settings: a stored feed, which wins when
 * present, and a channel, which otherwise picks an official catalog. setFeed checks a location
 * before it calls update, and keeps an official address as a channel instead of a feed. feedKind
 * and catalogFor both start from feed(), where an empty location means updates are off.
 */
#include <stdexcept>
#include <system_error>

#include "core/existing_part.h"
#include "core/hub.h"
#include "core/normalize_path.h"
#include "core/release_server.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAddressLimit = 2048;

bool isHttpsAddress(std::string_view location) { return location.starts_with("https://"); }

// A catalog address must not carry credentials, a fragment or parameters.
void checkHttpsAddress(std::string_view address) {
    // Exactly 2048 bytes still pass; one more is refused with the same message.
    if (address.size() > kAddressLimit || address.find_first_of("@#?\\\r\n\t ") != std::string_view::npos) {
        throw std::runtime_error("Use a public HTTPS catalog address without credentials or URL parameters");
    }
}

std::string localCatalog(std::string_view location) {
    if (location.find("://") != std::string_view::npos) {
        throw std::runtime_error("Use HTTPS or a local catalog file");
    }
    const fs::path given = normalizePath(korvel::fromUtf8(location));
    // The catalog's folder enters here, so links up to it are resolved once; the catalog reader
    // refuses any link below, the file itself included.
    const ResolvedPath folder = resolveExistingPart(given.parent_path());
    // When the walk stopped early the path stays as given, so the checks below judge that and not
    // a partly resolved folder.
    const fs::path file = folder.stop == ResolvedPath::Stop::None ? folder.path / given.filename() : given;
    std::error_code error;
    // symlink_status looks at the link itself; the status call below follows links and would
    // accept a link to a regular file.
    if (fs::is_symlink(fs::symlink_status(file, error))) {
        throw std::runtime_error("Linked path: " + korvel::toUtf8(file));
    }
    if (!fs::is_regular_file(fs::status(file))) {
        throw std::runtime_error("Select a catalog file");
    }
    return korvel::toUtf8(file);
}

}  // namespace

std::string Hub::effectiveChannel() const {
    // A stored feed that is an official address outranks the channel setting. Any channel text
    // other than preview counts as stable.
    const std::string official = officialChannel(settings_.getString("feed", ""));
    if (!official.empty()) {
        return official;
    }
    return settings_.getString("channel", "stable") == "preview" ? "preview" : "stable";
}

std::string Hub::feed() const {
    return settings_.contains("feed") ? settings_.at("feed").asString() : officialCatalog(effectiveChannel());
}

bool Hub::catalogEnabled() const {
    // An official catalog is never empty, so only a chosen location can disable updates.
    return !settings_.contains("feed") || !settings_.at("feed").asString().empty();
}

std::string Hub::feedKind() const {
    const std::string location = feed();
    if (location.empty()) {
        return "disabled";
    }
    if (!officialChannel(location).empty()) {
        return "official";
    }
    return isHttpsAddress(location) ? "https" : "local";
}

void Hub::channel(std::string_view name) {
    officialCatalog(name);
    update([&](korvel::Json& settings) {
        // An official feed left in place would outrank the new channel in effectiveChannel. A
        // custom feed stays and keeps deciding what feed() returns.
        if (!officialChannel(settings.getString("feed", "")).empty()) {
            settings.asObject().erase("feed");
        }
        settings.member("channel") = name;
    });
}

void Hub::setFeed(std::string_view location) {
    std::string chosen(location);
    if (isHttpsAddress(location)) {
        checkHttpsAddress(location);
    } else if (!location.empty()) {
        // Other schemes, plain http included, land here and are refused for their "://".
        chosen = localCatalog(location);
    }
    update([&](korvel::Json& settings) {
        const std::string official = officialChannel(chosen);
        if (official.empty()) {
            settings.member("feed") = chosen;
        } else {
            settings.asObject().erase("feed");
            settings.member("channel") = official;
        }
    });
}

void Hub::resetFeed() {
    update([](korvel::Json& settings) { settings.asObject().erase("feed"); });
}

std::string Hub::catalogFor(std::string_view channel) const {
    const std::string location = feed();
    if (location.empty()) {
        throw std::runtime_error("Updates are disabled. Choose a catalog in Settings or run korvel feed --default");
    }
    if (!channel.empty()) {
        const std::string official = officialCatalog(channel);
        // A requested channel matters only while an official catalog is in force; a custom catalog
        // is returned whatever the channel.
        if (!officialChannel(location).empty()) {
            return official;
        }
    }
    return location;
}

}  // namespace hub
