/*
 * Paints the Settings page and turns its clicks into work on the View. View::paintSettings gives
 * the rows their places and calls the row functions, which keep no state and read the View's
 * fields afresh, so a finished task shows by changing those fields. A click leaves a function in
 * view.pending instead of acting during the paint. Those functions hold the View by reference, so
 * it must outlive them. A valid codexTask or vscodeTask is both the rows' checking flag and the
 * guard against starting that check twice.
 */
#include <algorithm>
#include <future>
#include <stdexcept>

#include "cloud/endpoint.h"
#include "core/hub_home.h"
#include "core/hub_version.h"
#include "gui/layout.h"
#include "gui/settings_rows.h"
#include "gui/view.h"
#include "runtimes/codex_integration.h"
#include "runtimes/vscode_extension.h"

namespace hub {
namespace {

// The last row starts at 416 and is 60 high, so the page ends at 476. Adding or moving a row in
// paintSettings means changing this too, as the scrollbar is given this height.
constexpr float kContentHeight = 476;
constexpr float kControlWidth = 146;

// Centred in a 60 high row: 15 above, 30 of control, 15 below. With right 800 and y 100 the box
// spans x 654 to 800 and y 115 to 145.
ryx::Box controlBox(float right, float y) { return {right - kControlWidth, y + 15, kControlWidth, 30}; }

// A control that shows what would be offered without reacting to the pointer.
void disabledControl(View& view, ryx::Box box, const std::string& label) {
    view.outlineBox(box, view.edge, 5);
    view.text(box, label, 14, view.muted, 1, 1, 0);
}

void statusText(View& view, ryx::Box box, const std::string& label) { view.text(box, label, 13, view.muted, 0, 1, 0); }

void hubRow(View& view, float left, float right, float y) {
    const std::string kind = view.hub->feedKind();
    const HubRowState state{view.canSelfUpdate,
                            kind == "official",
                            view.updateError,
                            view.newerHub ? view.newerHub->version : std::string(),
                            view.updateCheckTask.valid(),
                            view.updateTask.valid(),
                            view.downloaded.load(),
                            !view.checkedHome.empty()};
    view.paintSettingRow(left, right, y, Icon::Refresh, "Korvel Hub", std::string(kHubVersion) + hubRowSuffix(state),
                         kControlWidth);
    const ryx::Box box = controlBox(right, y);
    const HubControl control = hubControl(state);
    if (control.disabled) {
        disabledControl(view, box, control.label);
        return;
    }
    // Depends on the exact label hubControl returns: renaming it there would lose the icon, the
    // primary style and the hint here.
    const bool update = control.label == "Update";
    if (view.button(box, update ? Icon::Download : Icon::None, control.label,
                    update ? ButtonStyle::Primary : ButtonStyle::Normal, update ? "Update and restart Korvel Hub" : "")) {
        // One call serves each label: updateHub starts the update when newerHub is set and
        // otherwise a new check.
        view.pending = [&view] { view.updateHub(); };
    }
}

void storageRow(View& view, float left, float right, float y) {
    const std::string folder = view.hub->home().string();
    if (hubHomeOverridden()) {
        view.paintSettingRow(left, right, y, Icon::Folder, "Hub storage", folder, 0);
        return;
    }
    // 114 is the 106 wide Use default button and a gap of 8. With right 800, Choose folder spans
    // 540 to 686 and Use default 694 to 800.
    const float extra = storageDiffersFromDefault(view.hub->home()) ? 114.0f : 0.0f;
    view.paintSettingRow(left, right, y, Icon::Folder, "Hub storage", folder, kControlWidth + extra);
    if (view.button({right - extra - kControlWidth, y + 15, kControlWidth, 30}, Icon::Folder, "Choose folder",
                    ButtonStyle::Normal, "")) {
        view.pending = [&view] { view.switchStorage(false); };
    }
    if (extra > 0 && view.button({right - 106, y + 15, 106, 30}, Icon::None, "Use default", ButtonStyle::Quiet, "")) {
        view.pending = [&view] { view.switchStorage(true); };
    }
}

void openServerDialog(View& view) {
    Dialog dialog;
    dialog.title = "Cloud server";
    dialog.confirm = "Save";
    dialog.label1 = "Server URL";
    dialog.value1 = view.server;
    dialog.onConfirm = [&view](const std::string& url, const std::string&) {
        // Refused because setCloudServer takes an empty address as the choice of the default
        // server.
        if (url.empty()) throw std::invalid_argument("Enter a server URL");
        view.setCloudServer(url);
    };
    view.dialog = std::move(dialog);
    view.dirty = true;
}

void serverRow(View& view, float left, float right, float y) {
    view.paintSettingRow(left, right, y, Icon::Cloud, "Cloud server", view.server.empty() ? view.serverError : view.server,
                         kControlWidth);
    const ryx::Box box = controlBox(right, y);
    // setCloudServer refuses under the same condition, so the two tests must stay alike.
    if (view.envToken || korvel::cloud::serverOverridden()) {
        statusText(view, box, "Environment");
        return;
    }
    if (view.button(box, Icon::Chevron, "Change", ButtonStyle::Normal, "")) {
        view.pending = [&view, box] {
            std::vector<Item> items;
            items.push_back(Item{"Server URL…", [&view] { openServerDialog(view); }, Icon::Link, {}, false});
            items.push_back(Item{"Use default", [&view] { view.setCloudServer(""); }, Icon::Cloud, {}, false});
            view.openMenu(box, std::move(items), 1);
        };
    }
}

void catalogRow(View& view, float left, float right, float y) {
    const std::string kind = view.hub->feedKind();
    const std::string detail = kind == "official" ? "Official" : kind == "disabled" ? "Disabled" : view.hub->feed();
    view.paintSettingRow(left, right, y, Icon::Drive, "Release catalog", detail, kControlWidth);
    const ryx::Box box = controlBox(right, y);
    if (view.button(box, Icon::Chevron, "Change", ButtonStyle::Normal, "")) {
        view.pending = [&view, box] { catalogMenu(view, box); };
    }
}

void integrationsHeader(View& view, float left, float right, float y) {
    view.paintSectionHeader(left, right, y, "Integrations");
    const bool checking = view.codexTask.valid() || view.vscodeTask.valid();
    // The button is painted first and the check tested after, so it stays visible during a check
    // while its click is dropped.
    if (view.button({right - 30, y + 15, 30, 30}, Icon::Refresh, "", ButtonStyle::Quiet,
                    checking ? "Checking integrations" : "Refresh integrations") &&
        !checking) {
        view.pending = [&view] { view.checkIntegrations(0); };
    }
}

void codexRow(View& view, float left, float right, float y) {
    view.paintSettingRow(left, right, y, Icon::Link, "Codex MCP", "", kControlWidth);
    const ryx::Box box = controlBox(right, y);
    const bool checking = view.codexTask.valid();
    const CodexControl control = codexControl(view.codexState, checking);
    if (!control.button) {
        statusText(view, box, control.label);
        return;
    }
    if (!view.button(box, control.icon, control.label, ButtonStyle::Normal, "") || checking) return;
    if (!control.action) {
        view.pending = [&view] { view.checkIntegrations(1); };
        return;
    }
    view.pending = [&view, control] {
        const CodexAction action = *control.action;
        // The work touches only the Hub it is handed; changes to the View wait in the function it
        // returns.
        view.work(control.busyLabel, [&view, action](Hub& hub) -> std::function<void()> {
            applyCodexAction(hub, action);
            return [&view, action] {
                // Taken from the action rather than a new check: Connect and Reconnect both end as
                // Connected. A throw from applyCodexAction means this function is not returned.
                view.codexState = static_cast<std::int32_t>(action == CodexAction::Disconnect ? CodexStatus::Absent
                                                                                              : CodexStatus::Connected);
                view.setStatus("Codex settings updated.", false);
            };
        });
    };
}

void installedMark(View& view, ryx::Box box, float y) {
    const std::string label = "Installed " + view.vscodeVersion;
    const float measured = view.canvas.measureText(label, drevo::TextStyle{14, 0, 0, 1}) / view.scale;
    // 122 is what the 146 wide box leaves after 24 for the mark, so x0 never falls left of the
    // box.
    const float w = std::min(measured, 122.0f);
    // Centres mark and text together on 73, the middle of the box. Text 96 wide gives x0 at box.x
    // + 13 and ends at box.x + 133, which is 13 short of the right edge.
    const float x0 = box.x + 73 - (w + 24) / 2;
    view.iconShape(Icon::CheckCircle, x0 + 8, y + 30, 17, view.accent, false);
    view.text({x0 + 24, y + 15, 122, 30}, label, 14, view.foreground, 0, 0, 0);
}

void vscodeRow(View& view, float left, float right, float y) {
    view.paintSettingRow(left, right, y, Icon::Code, "VS Code", "", kControlWidth);
    const ryx::Box box = controlBox(right, y);
    const bool checking = view.vscodeTask.valid();
    const VscodeControl control = vscodeControl(view.vscodeState, checking);
    switch (control.kind) {
        case VscodeControl::Text:
            statusText(view, box, control.label);
            return;
        case VscodeControl::Installed:
            installedMark(view, box, y);
            return;
        case VscodeControl::Retry:
            if (view.button(box, Icon::Refresh, control.label, ButtonStyle::Normal, "")) {
                view.pending = [&view] { view.checkIntegrations(2); };
            }
            return;
        case VscodeControl::Install:
            break;
    }
    // State 3 is the one that offers an update; the version's text box then ends 14 left of the
    // button.
    if (view.vscodeState == 3) {
        view.text({box.x - 100, y + 15, 86, 30}, view.vscodeVersion, 13, view.muted, 0, 2, 0);
    }
    if (!view.button(box, Icon::Download, control.label, ButtonStyle::Normal, "") || checking) return;
    const std::string busy = view.vscodeState == 3 ? "Updating Korvel for VS Code" : "Installing Korvel for VS Code";
    view.pending = [&view, busy] {
        view.work(busy, [&view](Hub& hub) -> std::function<void()> {
            const studio::vscode::Status status =
                studio::vscode::installExtension(hub.programDir() / studio::vscode::kPackageName);
            // The install's own result becomes the row's state, so no second check is started.
            return [&view, status] {
                view.vscodeState = status.state;
                view.vscodeVersion = status.version;
            };
        });
    };
}

}  // namespace

// Starts the background checks: kind 1 asks for Codex only, 2 for VS Code only and 0 for both. A
// check already pending is left alone, since assigning over a future from std::async would block
// until the old task ended.
void View::checkIntegrations(std::int32_t kind) {
    integrationsChecked = true;
    if (kind != 2) {
        if (!codexTask.valid()) codexTask = std::async(std::launch::async, [copy = *hub] { return codexStatus(copy); });
        if (kind == 1) return;
    }
    if (!vscodeTask.valid()) {
        vscodeTask = std::async(std::launch::async, [] {
            const studio::vscode::Status status = studio::vscode::status();
            return VscodeState{status.state, status.version};
        });
    }
}

void View::paintSettings(float left, float right) {
    const float y0 = paintScrollbar(kHeaderHeight, kContentHeight, right);
    hubRow(*this, left, right, y0);
    storageRow(*this, left, right, y0 + 60);
    serverRow(*this, left, right, y0 + 120);
    catalogRow(*this, left, right, y0 + 180);
    paintSettingRow(left, right, y0 + 240, Icon::Layers, "Update channel", "", kControlWidth);
    channelPicker(controlBox(right, y0 + 240));
    integrationsHeader(*this, left, right, y0 + 300);
    codexRow(*this, left, right, y0 + 356);
    vscodeRow(*this, left, right, y0 + 416);
}

// An empty url selects the default server, as the menu's Use default does. Both refusals come
// before the first change, so a throw from them leaves the settings and the View as they were.
void View::setCloudServer(std::string url) {
    if (accountTask.valid()) throw std::runtime_error("Wait for the account refresh to finish");
    if (envToken || korvel::cloud::serverOverridden()) {
        throw std::runtime_error("Cloud server is set by the environment");
    }
    // Stored first: if this throws, the View keeps the server and profile it shows.
    korvel::cloud::setServer(url);
    serverError.clear();
    // Read back rather than copied from url, which may be empty.
    server = korvel::cloud::serverUrl();
    // The profile shown came from the former server, so it is cleared before the new account check
    // starts.
    clearProfile();
    reload();
    checkAccount();
    setStatus("Cloud server updated.", false);
}

}  // namespace hub
