/*
 * Reports and changes the hub's entry in Codex. Both entry points find codex and read the entry's
 * state through codexEntryStatus, but codexStatus folds failures into a status while
 * applyCodexAction lets them reach the caller. An action runs codex only from the one state that
 * startingState names for it, so an entry configured otherwise is left alone.
 */
#include "runtimes/codex_integration.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/install_layout.h"
#include "core/launch.h"
#include "core/text.h"
#include "platform/names.h"
#include "runtimes/codex_find.h"

namespace hub {

namespace fs = std::filesystem;
using korvel::names::Program;

namespace {

[[noreturn]] void refuse(const char* message) { throw std::runtime_error(message); }

// The state the entry must be in for the action to change it.
CodexStatus startingState(CodexAction action) {
    switch (action) {
        case CodexAction::Connect:
            return CodexStatus::Absent;
        case CodexAction::Disconnect:
            return CodexStatus::Connected;
        case CodexAction::Reconnect:
            return CodexStatus::Previous;
    }
    return CodexStatus::Unclassified;
}

// Connect and Reconnect share the goal Connected; Disconnect aims at Absent.
bool alreadyDone(CodexAction action, CodexStatus state) {
    return action == CodexAction::Disconnect ? state == CodexStatus::Absent : state == CodexStatus::Connected;
}

}  // namespace

CodexStatus codexStatus(const Hub& hub) {
    std::optional<fs::path> codex;
    try {
        // Codex is looked for first, so a failure after it never reads as a missing codex.
        codex = findCodex();
        return codexEntryStatus(*codex, installRoot(hub.programDir()));
    } catch (...) {
        // codex is still empty only if findCodex threw, which tells the two results apart.
        return codex ? CodexStatus::Unclassified : CodexStatus::NotFound;
    }
}

void applyCodexAction(const Hub& hub, CodexAction action) {
    const fs::path root = installRoot(hub.programDir());
    const fs::path launcher = root / korvel::names::fileName(Program::Cli);
    const fs::path codex = findCodex();
    const CodexStatus state = codexEntryStatus(codex, root);
    // Comes before the refusals, so repeating a finished action succeeds quietly. Disabled and
    // Previous follow with messages of their own, ahead of the general mismatch test, which would
    // otherwise catch them.
    if (alreadyDone(action, state)) {
        return;
    }
    if (state == CodexStatus::Disabled) {
        refuse("Enable the 'korvel' server in Codex first.");
    }
    if (state == CodexStatus::Previous && action != CodexAction::Reconnect) {
        refuse("Previous Korvel installation found. Use Reconnect or korvel codex reconnect.");
    }
    // Reconnect on an Absent entry stops here, and so does any action on a Changed one.
    if (state != startingState(action)) {
        refuse("Check the 'korvel' server in Codex and refresh Integrations.");
    }
    std::vector<std::string> args;
    if (action == CodexAction::Disconnect) {
        args = {"mcp", "remove", "korvel"};
    } else {
        // Needed only before adding: Disconnect still works when the installed programs are
        // missing.
        if (!isExecutableFile(launcher) ||
            !isExecutableFile(hub.programDir() / korvel::names::fileName(Program::Mcp))) {
            refuse("Korvel MCP is missing. Repair the installation.");
        }
        // Over a previous installation's entry, add replaces it.
        args = {"mcp", "add", "korvel", "--", korvel::toUtf8(launcher), "mcp"};
    }
    if (korvel::runAndWait({codex, root, std::move(args)}, true, false) != 0) {
        refuse("Could not update the Korvel MCP entry in Codex.");
    }
}

}  // namespace hub
