#include <future>

#include "gui/installs_offer.h"
#include "gui/view.h"
#include "gui/widget_units.h"
#include "render/ryx/clip_scope.h"

namespace hub {
namespace {

constexpr float kRow = 60;

// One release row of the catalog view with its Install, Repair or Installed state.
void paintRelease(View& view, float left, float right, float y, const Release& release) {
    view.iconShape(Icon::Package, left + 14, y + 30, 21, view.muted, false);
    const std::string channel = channelLabel(release.channel);
    const float d = channel.empty() ? 12.0f : 23.0f;
    view.text({left + 40, y + 30 - d, right - left - 286, 24}, "Korvel " + release.version, 15, view.foreground, 1, 0, 0);
    view.fitText({left + 40, y + 31, right - left - 286, 22}, channel, 13);
    view.fillPanel({left, y + 59, right - left, 1}, view.rule);
    view.text({right - 220, y, 100, kRow}, releaseSize(release.bytes), 14, view.muted, 0, 2, 0);
    if (installedVersion(view.installs, release.version)) {
        view.text({right - 100, y, 100, kRow}, "Installed", 14, view.muted, 1, 2, 0);
        return;
    }
    const bool repair = brokenVersion(view.installs, release.version);
    if (view.button({right - 96, y + 15, 96, 30}, repair ? Icon::Refresh : Icon::Download, repair ? "Repair" : "Install",
                    ButtonStyle::Normal, "")) {
        view.pending = [&view, version = release.version, repair] { view.install(version, repair, nullptr); };
    }
}

}  // namespace

void View::paintCatalog(float left, float right) {
    if (releasesTask.valid()) {
        text({right - 130, 21, 130, 34}, "Loading\u2026", 14, muted, 0, 2, 0);
    } else if (button({right - 130, 21, 130, 34}, Icon::Refresh, "Refresh", ButtonStyle::Normal, "")) {
        pending = [this] { browseReleases(true); };
    }
    const bool official = releasesFeedKind == "official";
    paintSectionHeader(left, right, 76, official ? std::string_view("Official catalog") : releasesFeed);
    if (official) channelPicker({right - 146, 89, 146, 30});

    const float top = paintScrollbar(132, kRow * static_cast<float>(releases.size()), right);
    const ryx::ClipScope scope(ui->calyvane(), toPixels(clip, scale));
    if (!releasesError.empty()) {
        paragraph(left, right, releasesError);
        return;
    }
    if (releases.empty() && !releasesTask.valid()) paragraph(left, right, "No releases available");
    for (std::size_t i = 0; i < releases.size(); ++i) {
        const float y = top + kRow * static_cast<float>(i);
        if (y + kRow < clip.y || y >= clip.y + clip.height) continue;
        paintRelease(*this, left, right, y, releases[i]);
    }
}

void View::paintEngineOffer(float left, float right) {
    paintScrollbar(76, 0, right);
    const Release* release = channelRelease();
    const bool catalogSet = !releasesFeed.empty();
    const bool loading = releasesTask.valid();
    thread_local std::string detail;
    offerDetail(release, {releasesFeed, releasesFeedKind, releasesChannel, releasesError, releasesRequested, loading},
                detail);

    const float cx = (left + right) / 2, cy = (height + 76) / 2 - 20;
    iconShape(Icon::Package, cx, cy - 44, 36, accent, false);
    thread_local std::string title;
    title.assign("Korvel Engine");
    if (release != nullptr) (title += ' ') += release->version;
    text({left, cy - 12, right - left, 32}, title, 21, foreground, 1, 1, 0);
    const ryx::Box detailBox{left, cy + 22, right - left, 22};
    text(detailBox, detail, 14, muted, 0, 1, 0);
    if (release == nullptr && catalogSet && !releasesError.empty() && !inputBlocked &&
        contains(detailBox, pointerX, pointerY)) {
        tooltip = releasesError;
    }

    const float y = cy + 61;
    const float bx = page == 0 ? cx - 142 : cx - 68;
    const ryx::Box first{bx, y, 136, 34};
    if (release != nullptr) {
        const bool repair = brokenVersion(installs, release->version);
        if (button(first, repair ? Icon::Refresh : Icon::Download, repair ? "Repair" : "Install", ButtonStyle::Primary,
                   "")) {
            pending = [this, version = release->version, repair] { install(version, repair, nullptr); };
        }
    } else if (!catalogSet) {
        if (button(first, Icon::Sliders, "Set catalog", ButtonStyle::Normal, "")) pending = [this] { setPage(2); };
    } else if (releasesRequested && !loading) {
        if (button(first, Icon::Refresh, "Refresh", ButtonStyle::Normal, "")) pending = [this] { requestReleases(); };
    } else {
        // Nothing can be installed before the list arrives.
        fillRounded(first, surface, 5);
        text(first, "Install", 14, faint, 1, 1, 0);
    }
    if (page != 0) return;
    if (button({bx + 148, y, 136, 34}, Icon::Layers, catalogSet ? "All versions" : "Installs", ButtonStyle::Normal,
               "")) {
        pending = [this, catalogSet] {
            if (catalogSet) {
                browseReleases(false);
            } else {
                setPage(1);
            }
        };
    }
}

}  // namespace hub
