/*
 * Handles the codex and vscode commands, each of which takes exactly one sub-command word. Codex
 * words are looked up in a table that gives the action to apply. Both vscode words produce the
 * same kind of status, which one switch turns into a printed line or an error.
 */
#include "cli/integration_commands.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/output.h"
#include "cli/usage.h"
#include "runtimes/codex_integration.h"
#include "runtimes/vscode_extension.h"

namespace hub {

namespace {

// The sub-command word, after which nothing may follow.
std::string subcommand(Arguments& arguments) {
    if (arguments.empty()) throw Usage("Expected a subcommand");
    std::string word = arguments.front();
    shiftArgument(arguments);
    expectPositionals(arguments, 0);
    return word;
}

struct CodexWord {
    std::string_view word;
    CodexAction action;
};

// A new action needs a row here and its word in the usage message of codexCommand, which is
// written out by hand.
constexpr CodexWord kCodexWords[] = {
    {"connect", CodexAction::Connect},
    {"reconnect", CodexAction::Reconnect},
    {"disconnect", CodexAction::Disconnect},
};

}  // namespace

int codexCommand(const Hub& hub, Arguments arguments) {
    const std::string word = subcommand(arguments);
    for (const CodexWord& entry : kCodexWords) {
        if (entry.word == word) {
            applyCodexAction(hub, entry.action);
            return 0;
        }
    }
    throw Usage("Use codex connect, codex reconnect or codex disconnect");
}

int vscodeCommand(const Hub& hub, Arguments arguments) {
    const std::string word = subcommand(arguments);
    studio::vscode::Status status;
    // Installing also yields a status, so its outcome is reported by the same switch as a plain
    // status query.
    if (word == "install") {
        status = studio::vscode::installExtension(hub.programDir() / studio::vscode::kPackageName);
    } else if (word == "status") {
        status = studio::vscode::status();
    } else {
        throw Usage("Use vscode status or vscode install");
    }
    // States 0 and 1 leave as exceptions and so as a failure exit code, while 2 and 3 are ordinary
    // answers with code 0. Any other value is reported as installed, so a new state needs its own
    // case here.
    switch (status.state) {
        case 0:
            throw std::runtime_error("VS Code not found");
        case 1:
            throw std::runtime_error("Could not check the VS Code extension");
        case 2:
            printLine("Not installed");
            break;
        case 3:
            printLine("Update available for Korvel " + status.version);
            break;
        default:
            printLine("Installed " + status.version);
            break;
    }
    return 0;
}

}  // namespace hub
