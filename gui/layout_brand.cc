#include <array>
#include <string>

#include "gui/futures.h"
#include "gui/layout.h"
#include "gui/shell.h"
#include "gui/view.h"
#include "gui/widget_units.h"
#include "render/ryx/colour.h"

namespace hub {
namespace {

constexpr std::uint64_t kAvatarKey = 0xFFFFFFFFFFFFFFFF;  // the sprite key kept for the avatar
constexpr std::array<Icon, 3> kPageIcons{Icon::Grid, Icon::Package, Icon::Sliders};

struct AccountLines {
    std::string title;
    std::string detail;
};

AccountLines accountLines(const View& view, bool busy) {
    AccountLines lines;
    const Profile& profile = view.profile;
    if (!profile.email.empty()) {
        const bool plainName = profile.username.empty() || profile.username == profile.displayName;
        lines = {profile.displayName, plainName ? "Korvel Cloud" : "@" + profile.username};
    } else if (view.server.empty()) {
        lines = {"Korvel Cloud", "Check settings"};
    } else if (busy) {
        lines = {"Korvel Cloud", "Connecting\xE2\x80\xA6"};
    } else if (view.tokenKnown || view.envToken) {
        lines = {"Korvel Cloud", "Refresh account"};
    } else {
        lines = {"Sign in", "Korvel Cloud"};
    }
    if (view.refreshFailed && !busy) lines.detail = "Offline";
    return lines;
}

}  // namespace

void View::brand() {
    fillPanel({0, 0, kSidebarWidth, height}, surface);
    fillPanel({kSidebarWidth - 1, 0, 1, height}, rule);
    iconShape(Icon::Layers, 34, 38, 25, accent, false);
    text({57, 0, 128, 76}, "Korvel Hub", 19, foreground, 1, 0, 0);

    for (std::int32_t i = 0; i < 3; ++i) {
        const float y = 82 + 44 * static_cast<float>(i);
        const bool current = i == page;
        const drevo::Hit hit = hitRegion({12, y, 168, 38}, "");
        if (current || hit.hovered) fillRounded({12, y, 168, 38}, current ? highlight : raised, 6);
        iconShape(kPageIcons[static_cast<std::size_t>(i)], 33, y + 19, 18,
                  current ? accent : hit.hovered ? foreground : muted, false);
        text({55, y, 118, 38}, kPageNames[static_cast<std::size_t>(i)], 15, current || hit.hovered ? foreground : muted,
             1, 0, 0);
        if (hit.pressed) pending = [this, i] { setPage(i); };
    }

    const float f = height - 66, v = f + 27;
    fillPanel({17, f - 7, 158, 1}, rule);
    // Only whether the refresh has finished: the frame never waits for it.
    const bool busy = running(accountTask);
    const AccountLines lines = accountLines(*this, busy);
    const bool signedIn = !profile.email.empty();
    const ryx::Box row{12, f, 168, 54};
    const drevo::Hit hit = hitRegion(row, signedIn ? profile.email : !server.empty() ? server : serverError);
    if (hit.hovered) fillRounded(row, hover, 7);

    if (!profile.avatar.rgba.empty() && ui->putImage(kAvatarKey, profile.avatar)) {
        const korvel::UiSprite avatar{kAvatarKey, 17 * scale, (v - 16) * scale, 32 * scale, 32 * scale, 0xFFFFFFFF, 0};
        ui->drawSprites({&avatar, 1});
    } else {
        canvas.painter().dot({33 * scale, v * scale}, 16 * scale, ryx::mix(surface, accent, 0.18f));
        if (signedIn) {
            text({17, v - 16, 32, 32}, initials(profile.displayName), 13, accent, 1, 1, 0);
        } else {
            iconShape(Icon::Person, 33, v, 19, accent, false);
        }
    }
    text({59, v - 19, 96, 21}, lines.title, 14, foreground, 1, 0, 0);
    text({59, v + 1, 96, 18}, lines.detail, 12, muted, 0, 0, 0);

    if (busy) {
        paintSpinner(*this, 168, v, 6, accent, canvas.scale() * 1.5f * canvas.theme().stroke);
        return;
    }
    if (tokenKnown || envToken) iconShape(Icon::Chevron, 168, f + 27, 13, hit.hovered ? foreground : muted, false);
    if (hit.pressed) {
        pending = [this, row] {
            if (server.empty()) {
                setPage(2);
            } else if (!tokenKnown && !envToken) {
                refreshCloud(true);
            } else {
                accountMenu(row);
            }
        };
    }
}

void View::accountMenu(ryx::Box anchor) {
    std::vector<Item> items;
    items.push_back(Item{"Open profile", [this] { openCloudPage(*this, ""); }, Icon::Person, {}, false});
    items.push_back(Item{"Refresh", [this] { refreshCloud(false); }, Icon::Refresh, {}, false});
    if (!envToken) items.push_back(Item{"Sign out", [this] { signOut(); }, Icon::Close, {}, false});
    openMenu(anchor, std::move(items), 2);
}

}  // namespace hub
