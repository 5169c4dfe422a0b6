// The update channel: its dropdown, the change of channel, and the reset of the release state
// after a change of catalog.
#include "gui/view.h"

namespace hub {

void View::channelPicker(ryx::Box box) {
    const bool preview = hub->effectiveChannel() == "preview";
    const std::string_view tip =
        releasesFeedKind == "official" ? "Hub and Engine updates" : "Preferred Engine channel";
    if (!button(box, Icon::Chevron, preview ? "Preview" : "Stable", ButtonStyle::Normal, tip)) return;
    pending = [this, box, preview] {
        std::vector<Item> items(2);
        items[0].label = "Stable";
        items[0].action = [this] { applyChannel(*this, "stable"); };
        items[0].icon = preview ? Icon::None : Icon::Check;
        items[1].label = "Preview";
        items[1].action = [this] { applyChannel(*this, "preview"); };
        items[1].icon = preview ? Icon::Check : Icon::None;
        openMenu(box, std::move(items), 2);
    };
}

void applyChannel(View& view, std::string channel) {
    if (channel == view.hub->effectiveChannel()) return;
    view.hub->channel(channel);
    view.startDownloads();
}

void resetReleaseState(View& view, std::string message) {
    // A list still loading belongs to the state being forgotten.
    view.releasesStale.store(true);
    view.releases.clear();
    if (view.catalogOpen) {
        view.catalogOpen = false;
        view.scroll = view.pageScroll[static_cast<std::size_t>(view.page)];
    }
    view.releasesRequested = false;
    view.startDownloads();
    view.setStatus(message, false);
}

}  // namespace hub
