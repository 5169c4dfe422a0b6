/*
 * Replaces a project's cover with a chosen PNG, either the project's own Cover.png or the local
 * one under .korvel. setCover gathers the decision in a CoverChange, and installCover carries it
 * out, at once or after the user confirms. Since a dialog may stay open while files and
 * permissions change, installCover checks the decision again before it writes. Refusals leave as
 * exceptions.
 */
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/atomic_file.h"
#include "core/sha256.h"
#include "core/text.h"
#include "gui/covers_files.h"
#include "gui/file_dialog.h"
#include "gui/view.h"
#include "platform/files.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

bool isLink(const fs::path& path) { return platform::entryKind(path) == platform::EntryKind::Link; }

// What the install step was decided on.
struct CoverChange {
    Project project;
    bool local = false;
    fs::path target;
    // The hash of the cover found at the target, or empty when there was none.
    std::string existing;
    // False when the chosen bytes equal the file in place; the write is then skipped.
    bool changed = false;
    std::string bytes;
};

// The project as read again still has the Cloud link and permissions the cover was chosen with.
bool sameStanding(View& view, const CoverChange& change) {
    Project fresh;
    try {
        // The project is read from disk again, because the copy in change is as old as the user's
        // choice.
        fresh = view.hub->readProject(change.project.file);
    } catch (const std::runtime_error&) {
        return false;
    }
    const Project& was = change.project;
    if (!fresh.exists || fresh.cloudId != was.cloudId || fresh.endpoint != was.endpoint || fresh.role != was.role ||
        fresh.revision != was.revision) {
        return false;
    }
    // A project linked to the server in use must also still be among the profile's linked
    // projects.
    if (!fresh.cloudId.empty() && fresh.endpoint == view.profile.server &&
        linkedCloudProject(view.profile, fresh) == nullptr) {
        return false;
    }
    // A local cover needs no right to edit the cloud draft, but it has passed the checks above.
    return change.local || view.canEditCloudDraft(fresh);
}

void installCover(View& view, const CoverChange& change) {
    if (!sameStanding(view, change)) throw std::runtime_error("Project or permissions changed. Choose the cover again.");
    const fs::path folder = change.project.file.parent_path();
    if (isLink(folder)) throw std::runtime_error("Cannot store a cover inside a linked directory");
    // The link test on the project folder comes first, so .korvel is not created through a link.
    // Only this one level is created.
    if (change.local && platform::entryKind(change.target.parent_path()) == platform::EntryKind::Missing) {
        fs::create_directory(change.target.parent_path());
    }
    // Hashing again catches a cover that was added, removed or edited since the choice.
    if (isLink(change.target.parent_path()) || checkCoverReplaceable(change.target) != change.existing) {
        throw std::runtime_error("Cover changed. Choose the cover again.");
    }
    if (change.changed) {
        writeFileAtomic(change.target, change.bytes, change.existing.empty() ? WriteMode::CreateOnly : WriteMode::Replace);
    }
    // The cover just set is the one shown.
    const bool prefer = !change.local && ordinaryFileTime(folder / ".korvel" / "Cover.png").has_value();
    if (change.project.preferProjectCover != prefer) view.hub->preferProjectCover(change.project.file, prefer);
    view.localCovers.erase(change.project.file);
    view.reload();
    if (change.local) {
        view.setStatus("Local cover updated.", false);
    } else if (!change.project.cloudId.empty()) {
        view.setStatus("Project cover updated. Use Save to Cloud to share it.", false);
    } else {
        view.setStatus("Project cover updated.", false);
    }
}

}  // namespace

void View::setCover(const Project& project, const fs::path& png, bool local) {
    CoverChange change{project, local, {}, {}, false, {}};
    const fs::path folder = project.file.parent_path();
    change.target = local ? folder / ".korvel" / "Cover.png" : folder / "Cover.png";
    change.bytes = chooseCoverFile(png);
    change.existing = checkCoverReplaceable(change.target);
    // Identical bytes need no question, yet installCover still runs, because the preference may
    // have to change.
    const bool same = korvel::sha256Hex(change.bytes) == change.existing;
    change.changed = !same;
    if (same || change.existing.empty()) {
        installCover(*this, change);
        return;
    }
    Dialog ask;
    ask.title = local ? "Replace local cover?" : "Replace project cover?";
    ask.confirm = "Replace";
    ask.lines = {project.name, korvel::toUtf8(change.target)};
    // The move comes after ask.lines has read the target. The closure then owns the picture bytes
    // until the dialog goes.
    ask.onConfirm = [this, change = std::move(change)](std::string, std::string) { installCover(*this, change); };
    dialog = std::move(ask);
    dirty = true;
}

void chooseCover(View& view, const Project& project, bool local) {
    const fs::path chosen = openFileDialog(*view.window, local ? "Choose a local cover" : "Choose a project cover",
                                           {{"PNG image", {"*.png"}}});
    if (!chosen.empty()) view.setCover(project, chosen, local);
}

}  // namespace hub
