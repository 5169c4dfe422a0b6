/*
 * Works out what the Settings rows say and offer, apart from painting them. The row texts and
 * controls depend on their arguments alone, while storageDiffersFromDefault reads the environment
 * and remembers the default folder between calls. Where several conditions hold at once, the order
 * of the tests decides which one the user sees.
 */
#include "gui/settings_rows.h"

#include <cstdlib>
#include <exception>

#include "core/hub_home.h"

namespace hub {
namespace {

// Works on the spelling only; links are not followed. "/data//hub/" becomes "/data/hub/" and then
// "/data/hub", while "/" has no relative part and stays as it is.
std::filesystem::path normalFolder(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

CodexControl codexText(const char* label) { return {label, false, Icon::None, std::nullopt, ""}; }

}  // namespace

std::string hubRowSuffix(const HubRowState& state) {
    if (!state.canSelfUpdate) return "  ·  Portable build";
    if (!state.officialCatalog) return "  ·  Requires the official catalog";
    // An error hides the newer version here, while hubControl still offers Update for it.
    if (!state.updateError.empty()) return "  ·  " + state.updateError;
    if (!state.newerVersion.empty()) return "  →  " + state.newerVersion;
    // A check counts as started while it still runs, so both flags are needed before saying this.
    if (!state.checking && state.checked) return "  ·  Up to date";
    return "";
}

HubControl hubControl(const HubRowState& state) {
    if (!state.canSelfUpdate || !state.officialCatalog) return {"Check for updates", true};
    if (state.checking) return {"Checking…", true};
    // Tested before the newer version, which is still known while its update runs.
    if (state.updating) return {state.downloaded ? "Installing…" : "Downloading…", true};
    if (!state.newerVersion.empty()) return {"Update", false};
    return {state.updateError.empty() ? "Check for updates" : "Retry", false};
}

CodexControl codexControl(std::int32_t state, bool checking) {
    switch (static_cast<CodexStatus>(state)) {
        case CodexStatus::Absent:
            return {"Connect", true, Icon::Link, CodexAction::Connect, "Connecting Codex"};
        case CodexStatus::Connected:
            return {"Disconnect", true, Icon::Close, CodexAction::Disconnect, "Disconnecting Codex"};
        case CodexStatus::Previous:
            return {"Reconnect", true, Icon::Link, CodexAction::Reconnect, "Reconnecting Codex"};
        case CodexStatus::Disabled:
            return codexText("Disabled in Codex");
        case CodexStatus::Changed:
            return codexText("Custom configuration");
        case CodexStatus::NotFound:
            return codexText("Codex CLI unavailable");
        case CodexStatus::Unclassified:
            break;
    }
    // Only an unclassified state, or a number outside the enum, gets here; a known state keeps its
    // label during a new check.
    if (checking) return codexText("Checking…");
    return {"Retry check", true, Icon::Refresh, std::nullopt, ""};
}

VscodeControl vscodeControl(std::int32_t state, bool checking) {
    // State 1 without a check running falls to Retry check, as any unlisted number does.
    if (checking && state == 1) return {VscodeControl::Text, "Checking…"};
    switch (state) {
        case 4:
            return {VscodeControl::Installed, ""};
        case 0:
            return {VscodeControl::Text, "VS Code not found"};
        case 3:
            return {VscodeControl::Install, "Update extension"};
        case 2:
            return {VscodeControl::Install, "Install extension"};
        default:
            return {VscodeControl::Retry, "Retry check"};
    }
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return normalFolder(a) == normalFolder(b);
}

bool storageDiffersFromDefault(const std::filesystem::path& home) {
    // Worked out once for the data folder in force: it resolves links, too slow for every frame.
    static std::string spelling;
    static std::optional<std::filesystem::path> folder;
    // The line break keeps the two values apart: "/a" with "/b/c" must not look like "/a/b" with
    // "/c".
    const std::string now = environmentValue("XDG_DATA_HOME") + '\n' + environmentValue("HOME");
    if (folder == std::nullopt || now != spelling) {
        spelling = now;
        try {
            folder = defaultHubHome();
        } catch (const std::exception&) {
            // The empty path records the failure, so the lookup is not tried again until the
            // variables change.
            folder = std::filesystem::path();
        }
    }
    return !folder->empty() && !sameFolder(*folder, home);
}

}  // namespace hub
