/*
 * Opens projects from a tracked entry, a link or a chosen path. Each slow step runs as a job
 * passed to work; the job uses the Hub it is given and leaves changes to the view to the function
 * it returns. Openings end in launchEditor, directly or after downloadProject has fetched a copy.
 * When an engine is missing, both turn the MissingVersion error into an offer whose continuation
 * tries the same opening again. State that can change in between, such as the server, the Cloud
 * marker or the record's revision, is therefore checked again when a step runs.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "cloud/endpoint.h"
#include "cloud/project_links.h"
#include "core/missing_version.h"
#include "core/version.h"
#include "gui/actions_reset.h"
#include "gui/shell.h"
#include "gui/view.h"

namespace hub {
namespace {

using Download = std::function<std::optional<Project>(Hub&, const CheckoutEngine&)>;

// The Cloud marker fields an open was asked for must still be the ones on disk.
bool sameCloudMarker(const Project& a, const Project& b) {
    // Only these four fields count, so a changed name or engine version on disk does not stop an
    // opening.
    return a.endpoint == b.endpoint && a.cloudId == b.cloudId && a.role == b.role && a.revision == b.revision;
}

// The version to open a download with: a chosen engine newer than the copy's pin, unless the
// download already re-pinned the copy to it.
std::string openOnceVersion(const Project& project, const CheckoutEngine& engine) {
    // An empty result means no engine is forced on the opening. A copy pinned to 5.1 with 5.3
    // chosen gives "5.3"; with 5.1 chosen it gives an empty string.
    if (engine.expected || engine.version.empty() || project.version.empty()) return {};
    return versionLess(project.version, engine.version) ? engine.version : std::string();
}

std::string offlineRequirement(const std::string& version) {
    return (version.empty() ? std::string("Korvel") : "Korvel " + version) +
           " is required offline. Locate a build or select a local catalog.";
}

}  // namespace

// Decides between link, local connection and editor. The order matters: a copy that is ahead goes
// through its link even though it has a file, and launchEditor is reached only by projects with a
// file or without a Cloud id.
void View::openProject(Project project, bool offline, bool closeAfter) {
    // A working copy ahead of what the account sees opens through its link, which knows how to
    // catch the account up.
    if (!offline && cloudRecordBehind(project)) {
        openLink(projectLink(project), false, CheckoutEngine());
        return;
    }
    // A Cloud entry with no working copy here. With a published revision it is downloaded; at
    // revision 0 there is nothing to download, so a viewer is told so and others may connect a
    // local project to it.
    if (project.file.empty() && !project.cloudId.empty()) {
        if (project.revision != 0) {
            openLink(projectLink(project), false, CheckoutEngine());
        } else if (project.role == "viewer") {
            setStatus("No version has been published yet.", false);
        } else {
            connectLocal(std::move(project));
        }
        return;
    }
    launchEditor(project, offline, closeAfter, "");
}

// An empty link opens a dialog that calls this method again with the text entered; any other link
// starts the download. The engine is empty unless one was chosen.
void View::openLink(std::string link, bool closeAfter, CheckoutEngine engine) {
    if (link.empty()) {
        Dialog asked;
        asked.title = "Open from link";
        asked.confirm = "Open";
        asked.label1 = "Project link";
        asked.focus = 0;
        asked.selectAll = true;
        asked.onConfirm = [this](const std::string& text, const std::string&) {
            // Checked before the download job is started.
            checkProjectLink(text);
            openLink(text, false, CheckoutEngine());
        };
        dialog = std::move(asked);
        dirty = true;
        return;
    }
    // Only a Cloud link is bound to the current server. The empty string for other links switches
    // off the server checks in downloadProject and makes offerCheckoutEngine offer a plain
    // install.
    const std::string linkServer = link.starts_with(kCloudLinkPrefix) ? server : std::string();
    // Holds its own copy of the link, because it may be called a second time with the engine
    // chosen after the first attempt.
    Download download = [link](Hub& copy, const CheckoutEngine& chosen) {
        return openProjectLink(copy, link, chosen.version, chosen.expected);
    };
    downloadProject(*this, "Opening project link", linkServer, std::move(download), closeAfter, std::move(engine));
}

void View::connectLocal(Project cloudEntry) {
    const std::filesystem::path chosen =
        chooseProjectLocation(*window, "Connect a local Korvel project", false, Project(), 0);
    // An empty path means nothing was chosen.
    if (chosen.empty()) return;
    confirmConnect(hub->readProject(chosen), cloudEntry.cloudId);
}

// Opens the editor on a fresh reading of the project file. An empty version leaves the engine to
// the project, while a named one is used for this opening.
void View::launchEditor(const Project& project, bool offline, bool closeAfter, std::string version) {
    // A version chosen from a menu was offered for the project as it was then.
    if (!version.empty() && (!project.exists || project.file.empty() || (!offline && cloudRecordBehind(project)))) {
        throw std::runtime_error("Project availability changed. Refresh the project and try again.");
    }
    View* view = this;
    work("Opening editor", [view, project, offline, closeAfter, version](Hub& copy) -> std::function<void()> {
        try {
            // Read again because the file may have changed since the view last saw it. A different
            // Cloud marker then stops an online opening, while an offline one goes ahead.
            const Project fresh = project.file.empty() ? project : copy.readProject(project.file);
            if (!offline && !sameCloudMarker(project, fresh)) {
                throw std::runtime_error("The Cloud working copy changed. Open the project again.");
            }
            copy.openProject(fresh, version, false, offline);
            return [view, fresh, offline, closeAfter] {
                // Set only after the editor was opened without an error, so a failure leaves the
                // hub on screen.
                if (closeAfter) view->quit = true;
                if (!offline && view->newerDraftRevision(fresh)) view->setStatus("Newer draft available in Cloud.", false);
            };
        } catch (const MissingVersion& missing) {
            // The version string is copied out because the exception ends with this handler,
            // before the returned function runs.
            return [view, project, offline, closeAfter, version, required = missing.version] {
                // Offline, an engine can be installed only from a local catalog. With any other
                // kind the user is sent to the Installs page instead of being offered a download.
                if (offline && view->hub->feedKind() != "local") {
                    view->setPage(1);
                    view->setStatus(offlineRequirement(required), true);
                    return;
                }
                view->offerEngineInstall(required, "open", [view, project, offline, closeAfter, version] {
                    // A named version goes straight back to launchEditor so that it is kept.
                    // Otherwise openProject decides afresh, as the Cloud record may have moved
                    // during the install.
                    if (!version.empty()) {
                        view->launchEditor(project, offline, closeAfter, version);
                    } else {
                        view->openProject(project, offline, closeAfter);
                    }
                });
            };
        }
    });
}

void View::local(bool add) {
    const std::filesystem::path chosen =
        chooseProjectLocation(*window, add ? "Add a project" : "Open a project", false, Project(), 0);
    if (chosen.empty()) return;
    View* view = this;
    work("Adding project", [view, chosen, add](Hub& copy) -> std::function<void()> {
        Project project = copy.track(chosen, false);
        return [view, project = std::move(project), add] {
            // The page is reset before the status is set or the project opened, in both cases
            // after tracking has succeeded.
            resetProjectsPage(*view);
            if (add) {
                view->setStatus("Added " + project.name, false);
            } else {
                view->openProject(project, false, false);
            }
        };
    });
}

// Runs download in a job and opens the result. If an engine is missing on the first attempt, the
// user chooses one and the function calls itself with it; on that second attempt a missing engine
// is reported as an error, so the choice is not offered again.
void downloadProject(View& view, std::string label, std::string server, Download download, bool closeAfter,
                     CheckoutEngine engine) {
    View* owner = &view;
    auto job = [owner, label, server, download = std::move(download), closeAfter,
                engine = std::move(engine)](Hub& copy) -> std::function<void()> {
        // Asks the Cloud layer rather than the view, at the moment the job runs, since the server
        // may have changed after the job was queued.
        if (!server.empty() && korvel::cloud::serverUrl() != server) {
            throw std::runtime_error("Cloud server changed. Review Settings.");
        }
        std::optional<Project> result;
        try {
            result = download(copy, engine);
        } catch (const MissingVersion& missing) {
            // A chosen engine that is missing is the user's choice failing: its message stands.
            if (!engine.version.empty()) throw;
            return [owner, missing, label, server, download, closeAfter] {
                owner->offerCheckoutEngine(missing, server, [owner, label, server, download, closeAfter](
                                                                CheckoutEngine chosen) {
                    downloadProject(*owner, label, server, download, closeAfter, std::move(chosen));
                });
            };
        }
        // No project came back, so there is nothing left to do or show.
        if (!result) return {};
        // Worked out before the project is moved into the returned function.
        std::string version = openOnceVersion(*result, engine);
        return [owner, project = std::move(*result), closeAfter, version = std::move(version)] {
            if (project.cloudId.empty() || owner->page != 0) resetProjectsPage(*owner);
            if (owner->cloudRecordBehind(project)) {
                owner->refreshCloud(false);
                // launchEditor rejects a named version while the record is behind, so it has to
                // wait for the refresh. Without one, that check does not apply and the editor
                // opens at once.
                if (!version.empty()) {
                    // The editor opens with that engine only once the account knows the new revision.
                    owner->afterRefresh = [owner, project, closeAfter, version] {
                        owner->launchEditor(project, false, closeAfter, version);
                    };
                    return;
                }
            }
            owner->launchEditor(project, false, closeAfter, version);
        };
    };
    view.work(label, std::move(job));
}

}  // namespace hub
