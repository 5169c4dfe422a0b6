// The release list of the catalog in force and the hub update check: background tasks on Hub
// copies, dropped when the catalog, channel or storage folder they were made for changed.
#include <exception>
#include <future>
#include <stdexcept>
#include <utility>

#include "core/hub_home.h"
#include "core/launch.h"
#include "core/normalize_path.h"
#include "gui/futures.h"
#include "gui/view.h"

namespace hub {
namespace {

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    return lexicalPath(a) == lexicalPath(b);
}

}  // namespace

// Starts the fetch of the list unless one is still held. The early return also matters because
// replacing a future made by std::async would block the interface until its task ends.
void View::requestReleases() {
    if (releasesTask.valid()) return;
    releasesRequested = true;
    releases.clear();
    releasesError.clear();
    // The flag is lowered before the task starts, since the task is given its address and
    // pollReleases uses it to tell whether the result still counts. The task works on its own Hub
    // copy.
    releasesStale.store(false);
    releasesTask = std::async(std::launch::async,
                              [copy = *hub, stale = &releasesStale] { return copy.releases(stale); });
    dirty = true;
}

// Compares the settings in force with those the list and the update check were made for, drops
// what no longer fits and starts what is due. Calling it again with nothing changed starts no
// second check.
void View::startDownloads() {
    const std::string catalog = hub->feed();
    const std::string channel = hub->effectiveChannel();
    const bool changed = catalog != releasesFeed || channel != releasesChannel;
    if (changed) {
        // A running fetch cannot be replaced here, only marked. If the catalog goes from A to B
        // during a fetch, requestReleases below returns at once; pollReleases later discards A's
        // list and calls this method again, which can then ask for B.
        releasesStale.store(true);
        releasesRequested = false;
        releases.clear();
        releasesError.clear();
        releasesFeed = catalog;
        releasesFeedKind = hub->feedKind();
        releasesChannel = channel;
        if (catalogOpen) scroll = 0;
    }
    const bool official = backgroundChecks && canSelfUpdate && hub->feedKind() == "official";
    if (!official || changed || !samePath(checkedHome, hub->home())) {
        updateCheckStale.store(true);
        checkedHome.clear();
        newerHub.reset();
        updateError.clear();
    }
    // Without the catalog open, the list is fetched unasked only while no default version is set.
    if (backgroundChecks && !releasesRequested && !releasesFeed.empty() && (defaultVersion.empty() || catalogOpen)) {
        requestReleases();
    }
    // An empty checkedHome means that no check was started for this folder. It is filled at the
    // start, so a failed check is not repeated by the next call.
    if (official && checkedHome.empty() && !updateCheckTask.valid()) {
        updateCheckStale.store(false);
        updateCheckTask = std::async(std::launch::async,
                                     [copy = *hub, stale = &updateCheckStale] { return copy.checkHubUpdate(stale); });
        checkedHome = hub->home();
    }
    dirty = true;
}

void View::browseReleases(bool force) {
    if (hub->feed().empty()) {
        setStatus("Updates are disabled. Select a catalog in Settings.", true);
        return;
    }
    if (!catalogOpen) {
        setPage(1);
        catalogOpen = true;
        scroll = 0;
    }
    // An earlier list is reused unless the caller forces a new one or the last fetch failed.
    if (force || !releasesRequested || !releasesError.empty()) requestReleases();
}

void View::pollReleases() {
    if (ready(releasesTask)) {
        dirty = true;
        // Read before startDownloads or requestReleases below can start a new fetch, which lowers
        // the flag again.
        const bool stale = releasesStale.load();
        try {
            std::vector<Release> list = releasesTask.get();
            if (!stale) releases = std::move(list);
        } catch (const std::exception& error) {
            if (!stale) releasesError = error.what();
        }
        if (stale) {
            startDownloads();
            // The catalog view asked for a list; the dropped one must not read as an empty catalog.
            if (catalogOpen && !releasesRequested && !releasesFeed.empty()) requestReleases();
        }
        // If a stale result led to a new fetch, the continuation waits for that one. It is moved
        // out and cleared before the call, so it may set a new continuation itself.
        if (afterReleases && !releasesTask.valid()) {
            busyLabel.clear();
            const std::function<void()> then = std::move(afterReleases);
            afterReleases = nullptr;
            then();
        }
    }
    if (ready(updateCheckTask)) {
        dirty = true;
        const bool stale = updateCheckStale.load();
        try {
            std::optional<Release> newer = updateCheckTask.get();
            if (!stale) newerHub = std::move(newer);
        } catch (const std::exception& error) {
            if (!stale) {
                updateError = "Check failed";
                if (page == 2) setStatus(error.what(), true);
            }
        }
        // get has emptied the future by now, so startDownloads is free to begin a new check.
        if (stale) startDownloads();
    }
    if (ready(updateTask)) {
        dirty = true;
        busyLabel.clear();
        std::filesystem::path program;
        try {
            program = updateTask.get();
        } catch (const std::exception& error) {
            newerHub.reset();
            // The qualified name is needed: the member of the same name hides the function.
            canSelfUpdate = hub::canSelfUpdate();
            updateError = "Update failed";
            setStatus(error.what(), true);
            return;
        }
        if (program.empty()) return;
        // The update is in place, so it is offered no more; a failure to start it leaves this hub
        // running to say only that.
        newerHub.reset();
        canSelfUpdate = hub::canSelfUpdate();
        korvel::runAndWait({program, program.parent_path(), {"--page", "settings"}}, false, false);
        // Reached only when the start did not throw. The frame loop sees the flag and ends.
        quit = true;
    }
}

// Throws unless the home folder, catalog and channel still match those the release was found with.
// The reload comes first so that the comparison sees the current settings.
void checkUpdateSource(Hub& hub, const std::string& startCatalog, const Release& release) {
    hub.reload();
    if (!samePath(hubHome(), hub.home()) || hub.feed() != startCatalog || hub.feedKind() != "official" ||
        hub.effectiveChannel() != release.channel) {
        throw std::runtime_error("Update source changed. Check for updates again.");
    }
}

}  // namespace hub
