// The hub's update of itself: the signed catalog entry, the download of its package, and its
// installation over the installation this hub runs from.
#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/hub_version.h"
#include "core/version.h"
#include "gui/view.h"
#include "platform/paths.h"
#include "runtimes/hub_install_record.h"
#include "runtimes/hub_update_install.h"
#include "runtimes/hub_update_signature.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

fs::path findInstalledHub() {
    const std::optional<fs::path> running = korvel::platform::executablePath();
    if (!running) throw std::runtime_error("Open the installed Korvel Hub to update");
    return hub::findInstalledHub(*running, kHubVersion);
}

// The package is checked again as it is installed; the path of the root KorvelHub to start.
fs::path installHubUpdate(const fs::path& package, const Release& release) {
    const fs::path app = findInstalledHub();
    if (!isValidVersion(release.version) || !versionLess(kHubVersion, release.version)) {
        throw std::runtime_error("Expected a newer Hub version");
    }
    return installHubPackage(app, package, release);
}

// Runs on the update task's thread with its own Hub copy; an empty path when the hub is closing.
fs::path runHubUpdate(Hub hub, const Release& release, std::atomic<bool>* stale, std::atomic<bool>* downloaded) {
    const std::string startCatalog = hub.feed();
    checkUpdateSource(hub, startCatalog, release);
    verifyHubUpdateSignature(release, builtInHubUpdateKey());
    const fs::path package = hub.downloadHubUpdate(release, stale);
    if (stale->load()) return {};
    checkUpdateSource(hub, startCatalog, release);
    downloaded->store(true);
    return installHubUpdate(package, release);
}

}  // namespace

bool canSelfUpdate() {
    try {
        findInstalledHub();
        return true;
    } catch (...) {
        return false;
    }
}

void View::updateHub() {
    if (!busyLabel.empty() || updateCheckTask.valid() || updateTask.valid()) return;
    if (!newerHub) {
        checkedHome.clear();
        startDownloads();
        return;
    }
    downloaded.store(false);
    updateStale.store(false);
    updateTask = std::async(std::launch::async, [copy = *hub, release = *newerHub, stale = &updateStale,
                                                 done = &downloaded]() mutable {
        return runHubUpdate(std::move(copy), release, stale, done);
    });
    busyLabel = "Updating Korvel Hub to " + newerHub->version;
    dirty = true;
}

}  // namespace hub
