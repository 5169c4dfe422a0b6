/*
 * Links a local project to a Cloud project, or creates a Cloud project without a local one.
 * connectMenu lists the possible targets, confirmConnect checks the chosen one and asks, and the
 * confirmed dialog starts the transfer. Along that path an empty cloud id stands for a new
 * project. createCloud has its own dialog and goes through View::work directly.
 */
#include <algorithm>
#include <stdexcept>

#include "cloud/cloud_flows.h"
#include "cloud/cloud_projects.h"
#include "cloud/endpoint.h"
#include "gui/actions_reset.h"
#include "gui/view.h"

namespace hub {
namespace {

// Null for an unknown id as well as for a role that may not edit. The result points into
// view.profile, so use it at once and capture the id, not the pointer, in closures.
const CloudProject* editableCloudProject(const View& view, const std::string& id) {
    const auto found = view.profile.projects.find(id);
    if (found == view.profile.projects.end()) return nullptr;
    const CloudProject& cloud = found->second;
    return canEditCloud(cloud) ? &cloud : nullptr;
}

std::string revisionText(std::int64_t revision) { return revision == 0 ? "Empty" : "r" + std::to_string(revision); }

}  // namespace

void View::connectMenu(ryx::Box anchor, Project local) {
    if (server.empty()) {
        setPage(2);
        setStatus("Choose a Cloud server first.", true);
        return;
    }
    // The list is built only when no account task is pending and the profile has an email and no
    // failed refresh. Otherwise the menu is put off until a refresh is through.
    if (!accountTask.valid()) {
        if (!profile.email.empty() && !refreshFailed) {
            std::vector<Item> items;
            items.push_back(Item{"New Cloud project…", [this, local] { confirmConnect(local, ""); }, Icon::Plus, {}, false});
            for (const auto& [id, cloud] : profile.projects) {
                // Leaves out projects the account can only view and those an existing local copy
                // is already linked to; confirmConnect refuses both as well.
                if (editableCloudProject(*this, id) == nullptr || hasLinkedProject(id)) continue;
                const std::string label = cloud.name + "  ·  " + revisionText(cloud.revision) + "  ·  " + id.substr(0, 8);
                items.push_back(Item{label, [this, local, id = id] { confirmConnect(local, id); }, Icon::Cloud, {}, false});
            }
            // With nothing to choose from but a new project, the menu is skipped.
            if (items.size() == 1) {
                confirmConnect(local, "");
                return;
            }
            // Sorting starts at the second item so that the row for a new project stays first.
            std::sort(items.begin() + 1, items.end(), [](const Item& a, const Item& b) { return a.label < b.label; });
            openMenu(anchor, std::move(items), 0);
            return;
        }
        refreshCloud(!tokenKnown && !envToken);
    }
    // Covers a task that was already pending as well as one just started by refreshCloud. If
    // neither exists, nothing is left waiting.
    if (accountTask.valid()) afterRefresh = [this, anchor, local] { connectMenu(anchor, local); };
}

void View::confirmConnect(Project local, std::string cloudId) {
    if (!local.cloudId.empty()) {
        throw std::runtime_error("Disconnect this project from Cloud before linking another project.");
    }
    const CloudProject* cloud = nullptr;
    if (!cloudId.empty()) {
        cloud = editableCloudProject(*this, cloudId);
        // Checked again because the profile or the local projects may have changed since the menu
        // was built.
        if (cloud == nullptr || hasLinkedProject(cloudId)) throw std::runtime_error("Choose a Cloud project you can edit.");
    }
    // A new project and one still at revision 0 have no content to match, so the first transfer
    // uploads. A target at r3 gives "Connect" instead.
    const bool upload = cloud == nullptr || cloud->revision == 0;
    const std::string target = cloud == nullptr ? server : cloud->name + "  ·  " + cloudId.substr(0, 8) + "  ·  " + server;
    Dialog dialog;
    dialog.title = "Connect to Cloud";
    dialog.confirm = upload ? "Connect and upload" : "Connect";
    if (cloud == nullptr) {
        dialog.label1 = "New Cloud project name";
        dialog.value1 = local.name;
        dialog.selectAll = true;
    }
    dialog.lines = {local.name + "  →  " + target, local.file.parent_path().string(),
                    upload ? "First upload includes assets, source, tools and docs."
                           : "Link matching files or reconnect a previously linked copy.",
                    "Conflicts leave local and Cloud files unchanged."};
    dialog.onConfirm = [this, local, cloudId](const std::string& name, const std::string&) {
        if (cloudId.empty() && name.empty()) throw std::invalid_argument("Enter a project name");
        // The typed name counts only for a new project; for an existing one cloudConnect gets the
        // id and an empty name.
        const std::string newName = cloudId.empty() ? name : std::string();
        transfer(*this, "Connecting to Cloud", "Connected at",
                 [local, cloudId, newName](Hub& hub) { return cloudConnect(hub, local.file, cloudId, newName); },
                 Transfer::Save);
    };
    this->dialog = std::move(dialog);
    dirty = true;
}

void View::createCloud() {
    Dialog dialog;
    dialog.title = "New cloud project";
    dialog.confirm = "Create";
    dialog.label1 = "Project name";
    dialog.selectAll = true;
    dialog.onConfirm = [this](const std::string& name, const std::string&) {
        if (name.empty()) throw std::invalid_argument("Enter a project name");
        work("Creating cloud project", [this, name, captured = server](Hub&) -> std::function<void()> {
            // The server is captured on confirmation, and a change before the work runs stops it
            // before anything is created.
            if (korvel::cloud::serverUrl() != captured) throw std::runtime_error("Cloud server changed. Review Settings.");
            createCloudProject(name, captured);
            return [this] {
                resetProjectsPage(*this);
                refreshCloud(false);
            };
        });
    };
    this->dialog = std::move(dialog);
    dirty = true;
}

}  // namespace hub
