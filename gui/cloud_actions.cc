/*
 * Builds the Cloud rows of a project's menu and runs the longer work behind them. View::cloudItems
 * looks up the project's record in the profile and offers the rows that fit its role, its revision
 * and whether a local copy exists. transfer() wraps a job for View::work and turns its outcome
 * into a closure that updates the view with a notice, an engine prompt or an error. These closures
 * keep their own copy of the project but only point to the View, which has to outlive them.
 */
#include <stdexcept>

#include "cloud/cloud_flows.h"
#include "cloud/endpoint.h"
#include "gui/shell.h"
#include "gui/view.h"
#include "runtimes/runtime_in_use.h"

namespace hub {
namespace {

Item row(std::string label, Icon icon, std::function<void()> action) {
    return Item{std::move(label), std::move(action), icon, {}, false};
}

void disconnectDialog(View& view, const Project& project) {
    Dialog dialog;
    dialog.title = "Disconnect from Cloud?";
    dialog.confirm = "Disconnect";
    dialog.lines = {project.name + "  ·  " + project.endpoint, "Your local files and the Cloud project will be kept."};
    dialog.onConfirm = [&view, project](const std::string&, const std::string&) {
        view.work("Disconnecting from Cloud", [&view, project](Hub& hub) -> std::function<void()> {
            cloudDisconnect(hub, project, project.cloudId);
            return [&view] { view.setStatus("Disconnected from Cloud.", false); };
        });
    };
    view.dialog = std::move(dialog);
    view.dirty = true;
}

}  // namespace

void View::cloudItems(std::vector<Item>& items, ryx::Box anchor, Project project) {
    // A project without a cloud id gets at most this one row, and none at all when it has no local
    // copy.
    if (project.cloudId.empty()) {
        if (project.exists) {
            items.push_back(row("Connect to Cloud…", Icon::Cloud, [this, anchor, project] { connectMenu(anchor, project); }));
        }
        return;
    }
    // Null when no record is linked or the record is behind the local copy. The rows below that
    // read it test for null first, directly or through editable.
    const CloudProject* record = currentCloudProject(profile, project);
    const bool editable = record != nullptr && canEditCloud(*record);
    const bool draft = project.exists && editable && project.role != "Published";
    std::vector<Item> group;
    if (draft) {
        group.push_back(row("Save to Cloud", Icon::Cloud, [this, project] {
            transfer(*this, "Saving to Cloud", "Saved", [project](Hub& hub) { return cloudSaveDraft(hub, project); },
                     Transfer::Save);
        }));
    }
    if (draft && record->revision != 0) {
        group.push_back(row("Get latest from Cloud", Icon::Refresh, [this, project] {
            transfer(*this, "Getting latest from Cloud", "Up to date at",
                     [project](Hub& hub) { return cloudPull(hub, project); }, Transfer::GetLatest);
        }));
    }
    if (record != nullptr && !project.exists && record->revision != 0) {
        items.push_back(row("Open from Cloud", Icon::Cloud,
                            [this, project] { openLink(projectLink(project), false, CheckoutEngine{}); }));
    }
    if (!project.exists && editable && record->revision == 0) {
        items.push_back(row("Connect local project…", Icon::Folder, [this, project] { connectLocal(project); }));
    }
    // Revision 1 has nothing before it, so the row needs at least 2. The number is copied so that
    // the closure holds no pointer into the profile.
    if (editable && record->revision > 1) {
        const std::int64_t latest = record->revision;
        group.push_back(row("Open earlier revision…", Icon::Clock,
                            [this, anchor, project, latest] { chooseRevision(anchor, project, latest); }));
    }
    if (record != nullptr && record->role == "owner") {
        group.push_back(row("Share…", Icon::Person, [this, project] { openCloudPage(*this, project.cloudId); }));
    }
    if (!server.empty() && project.endpoint == server) {
        group.push_back(row("Copy project link", Icon::Link, [this, project] { copyToClipboard(*this, projectLink(project)); }));
        group.push_back(row("Copy project ID", Icon::Copy, [this, project] { copyToClipboard(*this, project.cloudId); }));
    }
    if (project.exists) {
        group.push_back(row("Disconnect from Cloud…", Icon::Close, [this, project] { disconnectDialog(*this, project); }));
    }
    // A single action goes straight into the menu, while two or more fold under one Cloud entry.
    // The rows pushed to items above stay at the top level either way.
    if (group.size() == 1) {
        items.push_back(std::move(group.front()));
    } else if (!group.empty()) {
        items.push_back(Item{"Cloud", nullptr, Icon::Cloud, std::move(group), false});
    }
}

bool View::hasLinkedProject(std::string cloudId) const {
    for (const Project& project : projects) {
        if (project.exists && project.endpoint == server && project.cloudId == cloudId) return true;
    }
    return false;
}

void transfer(View& view, std::string label, std::string doneText, std::function<Project(Hub&)> job,
              Transfer kind) {
    // Taken when the transfer is asked for and compared inside the work, so a job meant for one
    // server is not run after a switch to another. The check stands outside the try, so its
    // exception goes to work() instead of becoming a status here.
    const std::string server = view.server;
    view.work(label, [&view, server, label, doneText, job, kind](Hub& hub) -> std::function<void()> {
        if (!server.empty() && korvel::cloud::serverUrl() != server) {
            throw std::runtime_error("Cloud server changed. Review Settings.");
        }
        try {
            const Project result = job(hub);
            // A project Demo saved as revision 5 gives "Demo  ·  Saved r5".
            const std::string notice = result.name + "  ·  " + doneText + " r" + std::to_string(result.revision);
            return [&view, notice] {
                view.refreshCloud(false);
                view.setStatus(notice, false);
            };
        } catch (const MissingVersion& missing) {
            // A save hands the missing version to requireEngine and is not repeated from here. The
            // other kinds get an install offer whose follow-up calls transfer() again with the
            // same arguments, reading view.server afresh.
            if (kind == Transfer::Save) return [&view, version = missing.version] { requireEngine(view, version); };
            return [&view, version = missing.version, server, label, doneText, job, kind] {
                view.offerCloudInstall(version, server, "update",
                                       [&view, label, doneText, job, kind] { transfer(view, label, doneText, job, kind); });
            };
        } catch (const RuntimeInUse&) {
            // The job's own in-use dialog offers to retry.
            throw;
        } catch (const std::exception& error) {
            // The text is copied because the caught exception no longer exists when the closure
            // runs.
            return [&view, message = std::string(error.what())] {
                view.refreshCloud(false);
                view.setStatus(message, true);
            };
        }
    });
}

}  // namespace hub
