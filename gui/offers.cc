// What the hub offers when an action needs an engine version that no ready installation gives:
// an install or repair from the catalog, a newer installed engine, or the Installs page.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "cloud/endpoint.h"
#include "core/version.h"
#include "gui/installs_offer.h"
#include "gui/view.h"
#include "runtimes/release_channel.h"

namespace hub {
namespace {

// Thrown wherever a server remembered by a pending step no longer equals the view's current one.
constexpr const char* kServerChanged = "Cloud server changed. Review Settings.";
constexpr const char* kChecking = "Checking engine versions";

bool listed(const std::vector<Release>& releases, const std::string& version) {
    return std::any_of(releases.begin(), releases.end(),
                       [&](const Release& release) { return release.version == version; });
}

// The choice dialog of a link opening or Cloud download, one row at a time.
class EngineChoices {
public:
    // The feed, channel and server are remembered as they stand now, so a row pressed later can
    // tell whether they have changed since it was offered.
    EngineChoices(View& view, std::string server, std::function<void(CheckoutEngine)> then)
        : view_(view),
          server_(std::move(server)),
          then_(std::move(then)),
          catalog_(view.hub->feed()),
          channel_(view.hub->effectiveChannel()),
          official_(view.hub->feedKind() == "official") {}

    // Builds the row's action from the inside out: the innermost step checks the server and hands
    // the engine to then_. For a candidate that is not installed, that step becomes what
    // View::install is given to run, behind a check of the catalog and channel.
    void add(std::string label, Icon icon, const EngineChoice& candidate, CheckoutEngine engine) {
        // True only for a catalog version that is also named in the engine. The "Install and open"
        // row passes an empty engine, so it gets no download icon.
        const bool download = !candidate.installed && !engine.version.empty();
        // Everything is captured by value because this object is a local of offerCheckoutEngine
        // and is gone when the row is pressed.
        std::function<void()> action = [view = &view_, server = server_, then = then_, engine] {
            if (view->server != server) throw std::runtime_error(kServerChanged);
            then(engine);
        };
        if (!candidate.installed) {
            const bool repair = brokenVersion(view_.installs, candidate.version);
            if (repair) {
                // Replaces the caller's label. An expected draft means an upgrade, a version alone
                // means opening once, and neither means installing the required version itself.
                label = engine.expected            ? "Repair and upgrade local copy"
                        : !engine.version.empty() ? "Repair and open once"
                                                  : "Repair and open";
            }
            // A catalog other than the official one is named in the dialog, so the user sees where
            // the engine would come from.
            if (!official_) dialog_.lines = {catalog_};
            // The capture moves the inner action into open before the assignment replaces action,
            // so the new function wraps the old one.
            action = [view = &view_, catalog = catalog_, channel = channel_, server = server_,
                      version = candidate.version, repair, open = std::move(action)] {
                view->hub->reload();
                // Compared after the reload, so a source changed since the dialog opened stops the
                // install before it starts.
                if (view->hub->feed() != catalog || view->hub->effectiveChannel() != channel ||
                    korvel::cloud::serverUrl() != server) {
                    throw std::runtime_error("Update source or Cloud server changed. Open the project again.");
                }
                view->install(version, repair, open);
            };
        }
        dialog_.choices.push_back(Dialog::Choice{std::move(label), candidate.version, icon, std::move(action), download});
    }

    // A row without an action is painted as disabled. It is added first, so focus moves to row 1;
    // offerCheckoutEngine adds it only when a newer engine supplies that next row.
    void unavailable(const std::string& version) {
        dialog_.choices.push_back(Dialog::Choice{"Unavailable", version, Icon::Package, nullptr, false});
        dialog_.focus = 1;
    }

    // Moves the dialog out, so call it once, after the last row has been added.
    Dialog take(std::string title) {
        dialog_.title = std::move(title);
        return std::move(dialog_);
    }

private:
    View& view_;
    std::string server_;
    std::function<void(CheckoutEngine)> then_;
    std::string catalog_;
    std::string channel_;
    bool official_;
    Dialog dialog_;
};

}  // namespace

// The fallback when there is nothing to offer: shows the Installs page with an error status. An
// empty version reads "Korvel is required", and the advice depends on whether a catalog is set.
void requireEngine(View& view, std::string version) {
    view.setPage(1);
    const std::string engine = version.empty() ? "Korvel" : "Korvel " + version;
    view.setStatus(engine + (view.hub->feed().empty() ? " is required. Locate a build or enable the catalog in Settings."
                                                      : " is required. Install or locate the editor."),
                   true);
}

// The first release of the effective channel in list order, or null. The pointer leads into
// releases, so it must not be kept across a change of that list.
const Release* View::channelRelease() const {
    const std::string channel = hub->effectiveChannel();
    for (const Release& release : releases) {
        if (release.channel == channel) return &release;
    }
    return nullptr;
}

// Looks only for versions strictly newer than the required one. A ready default install wins at
// once, even over a newer one; then comes the newest ready install, and last the channel's
// release, marked as not installed. With 5.1 required and 5.2, 5.3 (default) and 5.4 ready, the
// result is 5.3; without a default it is 5.4.
BestVersion bestInstalledVersion(const std::string& required, const std::vector<Runtime>& installs,
                                 const Release* channelRelease) {
    const Runtime* newest = nullptr;
    for (const Runtime& install : installs) {
        // An install of exactly the required version is passed over too, since this search is for
        // an alternative to it.
        if (!install.ready || !versionLess(required, install.version)) continue;
        if (install.isDefault) return {install.version, true, true};
        if (newest == nullptr || versionLess(newest->version, install.version)) newest = &install;
    }
    if (newest != nullptr) return {newest->version, true, true};
    if (channelRelease != nullptr && versionLess(required, channelRelease->version)) {
        return {channelRelease->version, false, true};
    }
    return {};
}

// Called when a download needs an engine that is missing. It may finish at once with the choice
// dialog, a plain install offer or the Installs page, or wait for the release list and call itself
// again. The chosen engine reaches then only after a row is pressed.
void View::offerCheckoutEngine(const MissingVersion& missing, const std::string& server,
                               std::function<void(CheckoutEngine)> then) {
    if (!server.empty() && server != this->server) throw std::runtime_error(kServerChanged);
    const std::string& required = missing.version;
    // Without a known version or a server there is nothing to choose between, so a plain install
    // is offered and the download is repeated with an empty engine.
    if (required.empty() || server.empty()) {
        offerCloudInstall(required, server, "open", [then] { then(CheckoutEngine{}); });
        return;
    }
    const BestVersion best = bestInstalledVersion(required, installs, channelRelease());
    const std::string catalog = hub->feed();
    // A list that failed to load also counts as ready. That ends the wait below instead of
    // repeating it, and releasesError then rules out the install row.
    const bool listReady = releasesRequested && !releasesTask.valid();
    if (!best.found && !catalog.empty() && !listReady) {
        requestReleases();
        busyLabel = kChecking;
        // Starts over with the same arguments once the list has arrived, which also repeats the
        // server check.
        afterReleases = [this, missing, server, then] { offerCheckoutEngine(missing, server, then); };
        return;
    }
    // The required version can be installed only if the current catalog is the one that serves it
    // and the loaded list names it.
    const bool installable = !catalog.empty() && listReady && releasesError.empty() &&
                             catalogForVersion(catalog, required) == catalog && listed(releases, required);
    // Past this point at least one row can be pressed.
    if (!best.found && !installable) {
        requireEngine(*this, required);
        return;
    }
    EngineChoices choices(*this, server, then);
    if (installable) {
        choices.add("Install and open", Icon::Download, EngineChoice{required, false}, CheckoutEngine{});
    } else {
        choices.unavailable(required);
    }
    if (best.found) {
        const EngineChoice candidate{best.version, best.installed};
        // No expected draft here: the version is used for this opening only. The upgrade row below
        // passes the draft along with the same version.
        choices.add("Open once", Icon::Play, candidate, CheckoutEngine{best.version, std::nullopt});
        if (missing.draft) {
            choices.add("Upgrade local copy", Icon::Refresh, candidate, CheckoutEngine{best.version, missing.draft});
        }
    }
    dialog = choices.take(missing.projectName.empty() ? "Choose engine" : "Open " + missing.projectName);
    // View::overlays paints a dialog only while no menu is open, so a menu left in place would
    // hide this one.
    menu.clear();
    dirty = true;
}

// Adds a server check to offerEngineInstall. It runs when the continuation does, after the
// install, because the server may change in the meantime; an empty server skips it.
void View::offerCloudInstall(const std::string& version, const std::string& server, const std::string& verb,
                             std::function<void()> then) {
    offerEngineInstall(version, verb, [this, server, then] {
        if (!server.empty() && server != this->server) throw std::runtime_error(kServerChanged);
        if (then) then();
    });
}

// An empty version stands for the effective channel's release, which is looked up first and then
// offered by name. The confirm dialog keeps the catalog and channel it was built from and refuses
// to install if either has changed.
void View::offerEngineInstall(const std::string& version, const std::string& verb, std::function<void()> then) {
    if (version.empty()) {
        if (const Release* release = channelRelease()) {
            // Copied because the release belongs to the releases list, which may be replaced.
            const std::string newest = release->version;
            offerEngineInstall(newest, verb, std::move(then));
            return;
        }
        // A list never asked for is asked for now rather than read as holding nothing.
        if (!releasesRequested && !hub->feed().empty()) requestReleases();
        // No request is running, so the list is either in without a release for this channel or
        // cannot be fetched. Going to the Installs page here ends the retry set up below.
        if (!releasesTask.valid()) {
            requireEngine(*this, "");
            return;
        }
        busyLabel = kChecking;
        afterReleases = [this, verb, then] { offerEngineInstall("", verb, then); };
        return;
    }
    const std::string catalog = hub->feed();
    if (catalog.empty()) {
        requireEngine(*this, version);
        return;
    }
    const bool repair = brokenVersion(installs, version);
    const std::string act = repair ? "Repair" : "Install";
    Dialog offer;
    offer.title = act + " Korvel Engine " + version + "?";
    offer.confirm = verb.empty() ? act : act + " and " + verb;
    if (hub->feedKind() != "official") offer.lines = {catalog};
    // The two text values are ignored, since this dialog has no fields. The catalog and channel
    // are copied now and compared at the press.
    offer.onConfirm = [this, version, repair, then, catalog, channel = hub->effectiveChannel()](const std::string&,
                                                                                                 const std::string&) {
        hub->reload();
        if (hub->feed() != catalog || hub->effectiveChannel() != channel) {
            startDownloads();
            throw std::runtime_error("Update source changed. Choose the engine again.");
        }
        install(version, repair, then);
    };
    dialog = std::move(offer);
    menu.clear();
    dirty = true;
}

}  // namespace hub
