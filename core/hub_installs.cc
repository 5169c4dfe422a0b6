// Installing, repairing and removing engine versions through the Hub, which keeps the default
// installation in hub.json in step.
#include <optional>
#include <string>

#include "core/hub.h"
#include "core/missing_version.h"
#include "core/text.h"
#include "runtimes/release_channel.h"
#include "runtimes/version_install.h"
#include "runtimes/version_removal.h"

namespace hub {

void Hub::install(std::string_view version, bool repair, std::string_view channel) {
    const std::string catalog = catalogForVersion(catalogFor(channel), version);
    std::optional<Runtime> before;
    try {
        before = resolveRuntime("");
    } catch (const MissingVersion&) {
        // No installation is in force yet.
    }
    installVersion(catalog, version, versionsDirectory(), repair);
    const std::string fallback = korvel::toUtf8(before ? before->bin : versionsDirectory() / std::string(version));
    update([&](korvel::Json& settings) {
        if (settings.getString("default", "").empty()) {
            settings.member("default") = fallback;
        }
    });
}

void Hub::remove(std::string_view version) {
    uninstallVersion(version, versionsDirectory());
    const std::string removed = korvel::toUtf8(versionsDirectory() / std::string(version));
    update([&](korvel::Json& settings) {
        if (settings.getString("default", "") == removed) {
            settings.member("default") = "";
        }
    });
}

}  // namespace hub
