/*
 * Looks up one release on a channel, then reports that there is none, describes it, or installs
 * it.
 */
#include "cli/update_command.h"

#include <optional>
#include <string>

#include "cli/output.h"
#include "core/format_size.h"

namespace hub {

int updateCommand(Hub& hub, Arguments arguments) {
    // The hub's effective channel is worked out even when the option is given, as it is passed as
    // the fallback.
    const std::string channel = takeOption(arguments, "--channel", hub.effectiveChannel());
    const bool check = takeFlag(arguments, "--check");
    expectPositionals(arguments, 0);
    const std::optional<Release> release = hub.latestRelease(channel);
    if (!release) {
        printLine("No update available on " + channel + ".");
    } else if (check) {
        printLine("Available: " + release->version + " | " + release->channel + " | " +
                  formatSize(static_cast<std::uint64_t>(release->bytes)));
    } else {
        // Installs from the channel that was searched, which may differ from the hub's effective
        // one.
        hub.install(release->version, false, channel);
        printLine("Installed " + release->version + ".");
    }
    return 0;
}

}  // namespace hub
