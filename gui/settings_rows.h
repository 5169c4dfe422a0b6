// What the Settings rows whose control depends on background state show: the hub's update
// state, the Codex entry and the VS Code extension.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "gui/records.h"
#include "runtimes/codex_integration.h"

namespace hub {

// The hub row's inputs, read from the View.
struct HubRowState {
    bool canSelfUpdate = false;
    bool officialCatalog = false;
    std::string updateError;
    std::string newerVersion;  // empty: no newer hub known
    bool checking = false;     // the update check is pending
    bool updating = false;     // the hub update is pending
    bool downloaded = false;
    bool checked = false;  // an update check was started for the storage folder
};

struct HubControl {
    std::string label;
    bool disabled = false;
};

// The text after the version: "  ·  Portable build", "  →  0.5.0", ... or nothing.
std::string hubRowSuffix(const HubRowState& state);
HubControl hubControl(const HubRowState& state);

// The Codex row: a status text, the Retry check button (no action) or an action button.
struct CodexControl {
    std::string label;
    bool button = false;
    Icon icon = Icon::None;
    std::optional<CodexAction> action;
    std::string busyLabel;
};

CodexControl codexControl(std::int32_t state, bool checking);

// The VS Code row: a status text, the installed mark, Retry check, or install or update.
struct VscodeControl {
    enum Kind { Text, Installed, Retry, Install };
    Kind kind = Text;
    std::string label;
};

VscodeControl vscodeControl(std::int32_t state, bool checking);

// Whether the storage folder is another one than the default; false when the default cannot be
// worked out, so that nothing offers to return to it.
bool storageDiffersFromDefault(const std::filesystem::path& home);

// Whether two folders are the same as paths: repeated and trailing separators do not count.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace hub
