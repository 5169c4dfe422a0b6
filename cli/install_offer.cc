/*
 * Wraps a command's action so that a MissingVersion exception can lead to one installation and
 * another run. The server address is noted before the action and the catalog when the exception
 * arrives. Both are compared again before the install and the server once more after it, so a
 * changed source ends the command with an error.
 */
#include "cli/install_offer.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include "cli/output.h"
#include "cloud/endpoint.h"
#include "core/json.h"
#include "core/missing_version.h"
#include "platform/console.h"

namespace hub {

namespace {

using korvel::platform::isConsole;
using korvel::platform::StandardStream;

std::string refusal(const MissingVersion& missing) {
    return missing.installable ? "Run 'korvel install " + missing.version + "' and retry the command."
                               : std::string(missing.what());
}

// Installs the version from the catalog and server the user was shown.
void installShown(Hub& hub, const std::string& version, const std::string& catalog, const std::string& origin) {
    // The prompt may have waited a long time, so the Hub is reloaded before its catalog is
    // compared with the one noted earlier.
    hub.reload();
    if (hub.feed() != catalog || korvel::cloud::serverUrl() != origin) {
        throw std::runtime_error("Cloud server or release catalog changed. Retry the command.");
    }
    hub.install(version, false, "");
    // Catches a server change during the install; the engine has been installed by then, but the
    // action is not run again.
    if (korvel::cloud::serverUrl() != origin) {
        throw std::runtime_error("Cloud server changed. Retry the command.");
    }
}

}  // namespace

bool confirmEngineInstall(Hub& hub, std::string_view version) {
    // The question goes to standard error and the answer comes from standard input, so standard
    // output may be redirected.
    if (!isConsole(StandardStream::Input) || !isConsole(StandardStream::Error)) {
        return false;
    }
    std::string prompt = "Install Korvel Engine " + std::string(version);
    if (hub.feedKind() != "official") {
        prompt += " from " + hub.feed();
    }
    writeNote(prompt + " and continue? [y/N] ");
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        return false;
    }
    // The match is exact: an empty line, "YES" or "y" with a space after it all count as no.
    return answer == "y" || answer == "Y" || answer == "yes";
}

int withEngineInstall(Hub& hub, bool json, bool installMissing, const std::function<int()>& action) {
    const std::string origin = korvel::cloud::serverUrl();
    bool installed = false;
    while (true) {
        try {
            return action();
        } catch (const MissingVersion& missing) {
            const std::string catalog = hub.feed();
            // The order matters: after one install there is no second offer, installMissing skips
            // the question, and JSON mode does not ask. A second MissingVersion therefore ends in
            // the refusal below instead of looping.
            const bool offer = !installed && missing.installable &&
                               (installMissing || (!json && confirmEngineInstall(hub, missing.version)));
            if (offer) {
                installShown(hub, missing.version, catalog, origin);
                installed = true;
                continue;
            }
            if (!json) {
                throw std::runtime_error(refusal(missing));
            }
            printJson(
                korvel::Json{{"error", refusal(missing)}, {"kind", "missing_version"}, {"version", missing.version}});
            return 1;
        }
    }
}

}  // namespace hub
