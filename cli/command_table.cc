#include "cli/command_table.h"

#include "cli/engine_program_commands.h"
#include "cli/integration_commands.h"
#include "cli/update_command.h"
#include "cli/usage.h"

namespace hub {

namespace {

struct HubCommand {
    std::string_view word;
    int (*run)(Hub& hub, std::string_view word, Arguments arguments);
};

// In the order the words are checked.
const HubCommand kHubCommands[] = {
    {"update",
     [](Hub& hub, std::string_view, Arguments arguments) { return updateCommand(hub, std::move(arguments)); }},
    {"install",
     [](Hub& hub, std::string_view, Arguments arguments) {
         // Only the form without a version is a command yet.
         if (!arguments.empty()) throw Usage("Unknown command");
         return updateCommand(hub, std::move(arguments));
     }},
    {"info", projectToolCommand},
    {"validate", projectToolCommand},
    {"build", projectToolCommand},
    {"capture", projectToolCommand},
    {"scenario", projectToolCommand},
    {"source", projectToolCommand},
    {"scene", projectToolCommand},
    {"lsp", toolLauncherCommand},
    {"play", toolLauncherCommand},
    {"codex", [](Hub& hub, std::string_view, Arguments arguments) { return codexCommand(hub, std::move(arguments)); }},
    {"vscode",
     [](Hub& hub, std::string_view, Arguments arguments) { return vscodeCommand(hub, std::move(arguments)); }},
};

}  // namespace

int runHubCommand(Hub& hub, std::string_view word, Arguments arguments) {
    for (const HubCommand& command : kHubCommands) {
        if (command.word == word) return command.run(hub, word, std::move(arguments));
    }
    throw Usage("Unknown command");
}

}  // namespace hub
