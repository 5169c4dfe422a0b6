/*
 * Lets the user open an earlier revision of a Cloud project as a new folder. View::chooseRevision
 * offers the newest earlier revisions directly and leaves the rest to a dialog with a number
 * field. Both ways end in View::openEarlierRevision, which checks the request against the current
 * profile, asks for a folder and starts the download.
 */
#include <charconv>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "gui/shell.h"
#include "gui/view.h"

namespace hub {
namespace {

constexpr std::int64_t kRevisionRows = 6;

// The whole text as a signed decimal number (an optional "-", then digits only), or none.
std::optional<std::int64_t> decimal(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 but leaves
    // result.ptr short of end and is refused. A number too large for 64 bits sets result.ec.
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

void revisionDialog(View& view, const Project& project, std::int64_t latest) {
    // The latest revision itself is excluded: with latest 12 the field starts at 11 and accepts 1
    // to 11.
    const std::string highest = std::to_string(latest - 1);
    Dialog dialog;
    dialog.title = "Open earlier revision";
    dialog.confirm = "Choose folder…";
    dialog.label1 = "Revision (1–" + highest + ")";
    dialog.value1 = highest;
    dialog.selectAll = true;
    dialog.lines = {project.name};
    dialog.onConfirm = [&view, project, latest, highest](const std::string& text, const std::string&) {
        const std::optional<std::int64_t> revision = decimal(text);
        if (!revision || *revision <= 0 || *revision >= latest) {
            throw std::invalid_argument("Enter a revision from 1 to " + highest);
        }
        view.openEarlierRevision(project, *revision);
    };
    view.dialog = std::move(dialog);
    view.dirty = true;
}

}  // namespace

void View::chooseRevision(ryx::Box anchor, Project project, std::int64_t latest) {
    std::vector<Item> items;
    // Counts down from the revision before the latest, for at most kRevisionRows rows. With latest
    // 10 this lists 9 to 4; with latest 4 it lists 3 to 1.
    for (std::int64_t n = latest - 1; n >= 1 && latest - 1 - n < kRevisionRows; --n) {
        items.push_back(Item{"Revision " + std::to_string(n) + "…", [this, project, n] { openEarlierRevision(project, n); },
                             Icon::Clock, {}, false});
    }
    // Added only when some earlier revision got no row: latest 7 has six earlier ones, all listed,
    // while latest 8 has seven and needs the dialog.
    if (static_cast<std::int64_t>(items.size()) < latest - 1) {
        items.push_back(Item{"Enter revision…", [this, project, latest] { revisionDialog(*this, project, latest); },
                             Icon::Folder, {}, false});
    }
    openMenu(anchor, std::move(items), 0);
}

void View::openEarlierRevision(const Project& project, std::int64_t revision) {
    const CloudProject* record = linkedCloudProject(profile, project);
    // The menu and dialog worked with a latest revision noted earlier, so the range, the link and
    // the right to edit are tested again on the record as it is now.
    if (record == nullptr || record->revision < project.revision || revision <= 0 || revision >= record->revision ||
        !canEditCloud(*record)) {
        throw std::runtime_error("Choose an earlier draft revision.");
    }
    const std::string number = std::to_string(revision);
    const std::filesystem::path folder =
        chooseProjectLocation(*window, "Open revision " + number + " — name the new folder", true, project, revision);
    // An empty path means no folder was chosen, and nothing is downloaded.
    if (folder.empty()) return;
    const std::string id = project.cloudId;
    downloadProject(
        *this, "Downloading revision " + number, server,
        [id, folder, revision](Hub& hub, const CheckoutEngine& chosen) -> std::optional<Project> {
            // The check above has ruled out zero and negative numbers, so the cast keeps the
            // value.
            return hub.checkoutCloudProject(id, folder, static_cast<std::uint64_t>(revision), chosen.version);
        },
        false, CheckoutEngine{});
}

}  // namespace hub
