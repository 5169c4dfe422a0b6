/*
 * Offers the sources of the release catalog and stores the one picked. Menu entries either switch
 * at once or first ask for a file or an address; each completed choice sets the feed on the Hub
 * and then calls resetReleaseState, in that order. A cancelled file dialog changes nothing.
 */
#include <stdexcept>

#include "gui/file_dialog.h"
#include "gui/view.h"

namespace hub {
namespace {

void openCatalogDialog(View& view) {
    Dialog dialog;
    dialog.title = "Release catalog";
    dialog.confirm = "Save";
    dialog.label1 = "Trusted HTTPS catalog";
    // A local catalog's path is no address to edit.
    if (view.hub->feedKind() != "local") dialog.value1 = view.hub->feed();
    dialog.onConfirm = [&view](const std::string& url, const std::string&) {
        // Refused here, before the settings are touched: an address that is not HTTPS could hand
        // anyone on the way the engines to install.
        if (!url.starts_with("https://")) throw std::invalid_argument("Use an HTTPS catalog URL");
        // Goes before the reset, so that a throw here leaves the release state untouched.
        view.hub->setFeed(url);
        resetReleaseState(view, "Catalog saved.");
    };
    view.dialog = std::move(dialog);
    view.dirty = true;
}

void chooseCatalogFile(View& view) {
    const std::filesystem::path file =
        openFileDialog(*view.window, "Choose a trusted catalog", {{"Release catalog", {"*.json"}}});
    if (file.empty()) return;
    view.hub->setFeed(file.string());
    resetReleaseState(view, "Local catalog selected.");
}

}  // namespace

// The entries follow the present feed: with kind "disabled" and an empty feed the menu offers the
// official catalog, a file and an address, but not Disable updates.
void catalogMenu(View& view, ryx::Box anchor) {
    std::vector<Item> items;
    if (view.hub->feedKind() != "official") {
        items.push_back(Item{"Use official catalog",
                             [&view] {
                                 view.hub->resetFeed();
                                 resetReleaseState(view, "Official catalog selected.");
                             },
                             Icon::Drive, {}, false});
    }
    items.push_back(Item{"Catalog file…", [&view] { chooseCatalogFile(view); }, Icon::Folder, {}, false});
    items.push_back(Item{"Catalog URL…", [&view] { openCatalogDialog(view); }, Icon::Link, {}, false});
    if (!view.hub->feed().empty()) {
        items.push_back(Item{"Disable updates",
                             [&view] {
                                 // An empty feed is how updates are turned off, the same value
                                 // tested above.
                                 view.hub->setFeed("");
                                 resetReleaseState(view, "Updates disabled.");
                             },
                             Icon::Close, {}, false});
    }
    view.openMenu(anchor, std::move(items), 1);
}

}  // namespace hub
