/*
 * Builds the options menu and the engine version menu of a project, and carries out a change of
 * its engine. The menu entries run after these methods have returned, so they hold copies of the
 * project and a plain pointer to the View, which must outlive the menu. Such a copy can be out of
 * date, so setProjectEngine reads the project again before it writes. The two cloud checks decide
 * whether versions can be pinned and whether the project opens offline.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/launch.h"
#include "gui/shell.h"
#include "gui/view.h"

namespace hub {
namespace {

// The versions of the ready installations in list order, each once.
std::vector<std::string> readyVersions(const std::vector<Runtime>& installs) {
    std::vector<std::string> versions;
    for (const Runtime& install : installs) {
        if (!install.ready) continue;
        // Only the last version added is compared, so equal versions must be neighbours in the
        // list for each to appear once.
        if (!versions.empty() && versions.back() == install.version) continue;
        versions.push_back(install.version);
    }
    return versions;
}

bool listed(const std::vector<std::string>& versions, const std::string& version) {
    for (const std::string& each : versions) {
        if (each == version) return true;
    }
    return false;
}

// The player of the project as it is on disk now, left running on its own.
void play(const Hub& hub, const std::filesystem::path& file) {
    const Project fresh = hub.readProject(file);
    korvel::runAndWait(hub.toolCommand(fresh, "player", "", false), false, false);
}

}  // namespace

void View::projectMenu(ryx::Box anchor, Project p) {
    View* view = this;
    std::vector<Item> items;
    if (p.exists) {
        items.push_back({"Play", [view, file = p.file] { play(*view->hub, file); }, Icon::Play, {}, false});
        items.push_back({"Open offline", [view, p] { view->openProject(p, true, false); }, Icon::ArrowRight, {}, false});
        // The folder, never the manifest: a file handed to the desktop would be opened, not shown.
        items.push_back(
            {"Show in file manager", [folder = p.file.parent_path()] { showInExplorer(folder); }, Icon::Folder, {}, false});
    }
    cloudItems(items, anchor, p);
    std::vector<Item> manage;
    if (p.exists) {
        manage.push_back({"Clone project…", [view, p] { view->newProject(p); }, Icon::Copy, {}, false});
        if (!isCloudProjectUnavailable(profile, p)) {
            manage.push_back({"Cover…", [view, anchor, p] { view->coverMenu(anchor, p); }, Icon::File, {}, false});
        }
    }
    // Needs only a path, not an existing project, so an entry whose files are gone can still be
    // removed from the list.
    if (!p.file.empty()) {
        manage.push_back({"Remove from Hub",
                          [view, file = p.file] {
                              view->hub->forget(file);
                              view->reload();
                          },
                          Icon::Close,
                          {},
                          false});
    }
    // A single entry goes straight into the main menu instead of a submenu of one. A project that
    // no longer exists, for example, has just the removal entry here.
    if (manage.size() == 1) {
        items.push_back(std::move(manage.front()));
    } else if (manage.size() > 1) {
        items.push_back({"Manage project", nullptr, Icon::Sliders, std::move(manage), false});
    }
    openMenu(anchor, std::move(items), 2);
}

void View::versionMenu(ryx::Box anchor, const Project& p) {
    if (!p.exists || p.file.empty()) return;
    View* view = this;
    const std::vector<std::string> versions = readyVersions(installs);
    const std::string current = p.version.empty() ? defaultVersion : p.version;
    const bool editable = canEditCloudDraft(p);
    const bool offline = cloudRecordBehind(p);
    const std::string prefix = offline ? "Open offline once with" : "Open once with";
    std::vector<Item> items;
    // The pinned version is offered for installation even when others are ready, and those are
    // still listed below.
    if (!p.version.empty() && !listed(versions, p.version)) {
        items.push_back({"Install " + p.version + "…",
                         [view, pin = p.version] { view->offerEngineInstall(pin, "", nullptr); }, Icon::Download, {},
                         false});
    } else if (versions.empty()) {
        items.push_back({"Install engine…", [view] { view->setPage(1); }, Icon::Download, {}, false});
    }
    std::vector<Item> once;
    for (const std::string& version : versions) {
        const Icon icon = version == current ? Icon::Check : Icon::Package;
        auto open = [view, p, offline, version] { view->launchEditor(p, offline, false, version); };
        // An editable project gets two sets of rows: the main ones change its engine, and the
        // submenu opens it once without changing it. Otherwise the main rows only open once. With
        // 1.4 and 1.5 ready, no pin and default 1.5, the editable rows are 1.4 and a ticked 1.5
        // marked as default.
        if (editable) {
            const bool isDefault = p.version.empty() && version == defaultVersion;
            items.push_back({isDefault ? version + "  ·  Default" : version,
                             [view, p, version] { view->setProjectEngine(p, version); }, icon, {}, false});
            once.push_back({version, std::move(open), Icon::Package, {}, false});
        } else {
            items.push_back({prefix + " " + version, std::move(open), icon, {}, false});
        }
    }
    if (editable && !p.version.empty()) {
        items.push_back({"Use Hub default", [view, p] { view->setProjectEngine(p, ""); }, Icon::Refresh, {}, false});
    }
    if (!once.empty()) items.push_back({prefix, nullptr, Icon::ArrowRight, std::move(once), true});
    openMenu(anchor, std::move(items), 0);
}

// A project without a cloud id is always editable. For a cloud project a known record is not
// enough: after a failed refresh the record may be stale, so editing is refused.
bool View::canEditCloudDraft(const Project& project) const {
    if (project.cloudId.empty()) return true;
    const CloudProject* record = currentCloudProject(profile, project);
    return project.role == "Draft" && record != nullptr && !refreshFailed &&
           canEditCloud(*record);
}

// True for a project on disk that belongs to the current server while the profile has an email but
// no record of it. The version menu then opens it offline.
bool View::cloudRecordBehind(const Project& project) const {
    return project.exists && !project.cloudId.empty() && project.endpoint == server && !profile.email.empty() &&
           currentCloudProject(profile, project) == nullptr;
}

void View::setProjectEngine(const Project& p, std::string version) {
    const Project fresh = hub->readProject(p.file);
    // The menu may have been open while the link or role changed on disk, so both are compared
    // with the fresh copy, and the edit right is judged on that copy.
    if (fresh.endpoint != p.endpoint || fresh.cloudId != p.cloudId || fresh.role != p.role ||
        !canEditCloudDraft(fresh)) {
        throw std::runtime_error("Project access changed. Refresh the project and try again.");
    }
    if (version.empty()) {
        // An empty version means no pin. The version the menu was built from is passed along here
        // and to pin, not the freshly read one.
        hub->unpin(p.file, p.version);
    } else {
        // Only called for its failure: if it throws, the pin below is not written.
        hub->resolveRuntime(version);
        hub->pin(p.file, version, std::optional<std::string>(p.version));
    }
    reload();
}

std::string projectLink(const Project& project) { return "korvel-project://cloud/" + project.cloudId; }

}  // namespace hub
