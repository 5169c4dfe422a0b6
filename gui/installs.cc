#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "gui/file_dialog.h"
#include "gui/shell.h"
#include "gui/view.h"
#include "gui/widget_units.h"
#include "platform/names.h"
#include "render/ryx/clip_scope.h"

namespace hub {
namespace {

constexpr float kRow = 60;
constexpr int kSecondaryButton = 1;

std::string editorName() { return std::string(korvel::names::fileName(korvel::names::Program::Editor)); }

// The Locate button's tooltip, composed once.
const std::string& locateTooltip() {
    static const std::string tooltip = "Locate " + editorName();
    return tooltip;
}

// The rows' shown texts for the installations; only rows whose source changed are remade.
void refreshInstallTexts(InstallTexts& texts, const std::vector<Runtime>& installs) {
    texts.rows.resize(installs.size());
    for (std::size_t i = 0; i < installs.size(); ++i) {
        InstallTexts::Row& row = texts.rows[i];
        const Runtime& install = installs[i];
        if (row.bin != install.bin.native()) {
            row.bin = install.bin.native();
            row.location = korvel::displayText(install.bin);
        }
        if (row.channel != install.channel) {
            row.channel = install.channel;
            row.channelLabel = channelLabel(install.channel);
        }
    }
}

// Registers the folder of the editor the user picks; a cancelled picker changes nothing.
void locateEngine(View& view) {
    const std::string editor = editorName();
    const std::filesystem::path chosen = openFileDialog(*view.window, "Choose " + editor, {{"Korvel Editor", {editor}}});
    if (chosen.empty()) return;
    view.hub->registerRuntime(chosen.parent_path());
    view.reload();
}

// The confirmation before a managed version's folder is removed by a job.
void confirmUninstall(View& view, const std::string& version) {
    Dialog dialog;
    dialog.title = "Uninstall Korvel " + version + "?";
    dialog.confirm = "Uninstall";
    dialog.onConfirm = [&view, version](const std::string&, const std::string&) {
        view.work("Removing Korvel " + version, [version](Hub& copy) {
            copy.remove(version);
            return std::function<void()>();
        });
    };
    view.dialog = std::move(dialog);
}

// What can be done with one installation, by its kind and readiness.
void installationMenu(View& view, ryx::Box anchor, const Runtime& install) {
    std::vector<Item> items;
    if (install.ready) {
        items.push_back({"Set as default",
                         [&view, bin = install.bin] {
                             view.hub->setDefault(bin);
                             view.reload();
                         },
                         Icon::Check, {}, false});
    }
    items.push_back({"Show in file manager", [bin = install.bin] { showInExplorer(bin); }, Icon::Folder, {}, false});
    if (install.managed) {
        if (view.hub->catalogEnabled()) {
            items.push_back({"Repair", [&view, version = install.version] { view.install(version, true, nullptr); },
                             Icon::Refresh, {}, false});
        }
        items.push_back({"Uninstall\u2026", [&view, version = install.version] { confirmUninstall(view, version); },
                         Icon::Close, {}, false});
    } else if (!install.bundled) {
        items.push_back({"Remove from Hub",
                         [&view, bin = install.bin] {
                             view.hub->forgetRuntime(bin);
                             view.reload();
                         },
                         Icon::Close, {}, false});
    }
    view.openMenu(anchor, std::move(items), 2);
}

// The header buttons: Locate, then the catalog's or the Settings' way to more engines.
void paintHeader(View& view, float right, bool catalogSet, bool hasInstalls) {
    const ryx::Box locate = catalogSet || hasInstalls ? ryx::Box{right - 246, 21, 106, 34} : ryx::Box{right - 130, 21, 130, 34};
    if (view.button(locate, Icon::Folder, "Locate", ButtonStyle::Normal, locateTooltip())) {
        view.pending = [&view] { locateEngine(view); };
    }
    const ryx::Box side{right - 130, 21, 130, 34};
    if (catalogSet) {
        if (view.button(side, Icon::Download, hasInstalls ? "Install engine" : "All versions",
                        hasInstalls ? ButtonStyle::Primary : ButtonStyle::Normal, "Browse releases")) {
            view.pending = [&view] { view.browseReleases(false); };
        }
    } else if (hasInstalls) {
        if (view.button(side, Icon::Sliders, "Set catalog", ButtonStyle::Normal, "Updates disabled")) {
            view.pending = [&view] { view.setPage(2); };
        }
    }
}

// One installation's row; its options button and a right-click on the row open its menu.
void paintInstallation(View& view, float left, float right, float c1, float c2, float y, const Runtime& install,
                       const InstallTexts::Row& texts) {
    const float h = right - left;
    const ryx::Box options{right - 32, y + 14, 32, 32};
    const bool rowHovered = !view.inputBlocked && contains(view.clip, view.pointerX, view.pointerY) &&
                            view.pointerX >= left && view.pointerX < right && view.pointerY >= y &&
                            view.pointerY < y + kRow;
    if (rowHovered) view.fillRounded({left - 6, y, h + 12, kRow}, view.hover, 5);
    const std::uint32_t state = !install.ready ? view.signal : install.isDefault ? view.accent : view.muted;
    view.iconShape(Icon::Layers, left + 14, y + 30, 24, state, false);
    const char* sub = install.isDefault ? "Default" : !install.ready ? "Incomplete" : "";
    const float k = *sub != '\0' ? 10.0f : 0.0f;
    view.text({left + 42, y + 18 - k, c1 - left - 50, 24}, install.version, 16, view.foreground, 1, 0, 0);
    view.text({left + 42, y + 31, c1 - left - 50, 22}, sub, 13, state, 0, 0, 0);
    view.text({c1, y, c2 - c1 - 12, kRow}, texts.channelLabel, 14, view.foreground, 0, 0, 0);
    view.fitText({c2, y, right - c2 - 12, kRow}, texts.location, 14);
    view.fillPanel({left, y + 59, h, 1}, view.rule);
    const bool pressed = view.button(options, Icon::More, "", ButtonStyle::Quiet, "Installation options");
    if (pressed || (rowHovered && view.window->mousePressed(kSecondaryButton))) {
        view.pending = [&view, options, install] { installationMenu(view, options, install); };
    }
}

}  // namespace

void View::paintInstalls(float left, float right) {
    if (catalogOpen) {
        paintCatalog(left, right);
        return;
    }
    const bool catalogSet = hub->catalogEnabled();
    const bool hasInstalls = !installs.empty();
    paintHeader(*this, right, catalogSet, hasInstalls);
    if (!hasInstalls) {
        paintEngineOffer(left, right);
        return;
    }

    const float h = right - left;
    const float c1 = left + std::max(h * 0.34f, 256.0f);
    const float c2 = std::max(left + h * 0.53f, c1 + 94);
    paintSectionHeader(left, right, 76, "Version");
    text({c1, 92, c2 - c1, 28}, "Channel", 13, muted, 1, 0, 0);
    text({c2, 92, right - c2, 28}, "Location", 13, muted, 1, 0, 0);

    refreshInstallTexts(installTexts, installs);
    const float top = paintScrollbar(132, kRow * static_cast<float>(installs.size()), right);
    const ryx::ClipScope scope(ui->calyvane(), toPixels(clip, scale));
    for (std::size_t i = 0; i < installs.size(); ++i) {
        const float y = top + kRow * static_cast<float>(i);
        if (y + kRow < clip.y || y >= height) continue;
        paintInstallation(*this, left, right, c1, c2, y, installs[i], installTexts.rows[i]);
    }
}

}  // namespace hub
