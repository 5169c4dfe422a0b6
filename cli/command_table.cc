/*
 * Maps korvel's first word to the function that runs it. The word travels apart from the
 * arguments, so "cloud pull game" arrives as "cloud" with {"pull", "game"}, and cloudCommand then
 * reads "pull" itself. Commands that share one function get the word to tell them apart; the
 * others are wrapped to drop it.
 */
#include "cli/command_table.h"

#include "cli/cloud_commands.h"
#include "cli/engine_commands.h"
#include "cli/engine_program_commands.h"
#include "cli/integration_commands.h"
#include "cli/list_command.h"
#include "cli/open_command.h"
#include "cli/project_commands.h"
#include "cli/update_command.h"
#include "cli/usage.h"

namespace hub {

namespace {

// A plain function pointer, so the lambdas in the table must not capture anything.
struct HubCommand {
    std::string_view word;
    int (*run)(Hub& hub, std::string_view word, Arguments arguments);
};

// A command that needs no command word.
template <int (*Run)(Hub&, Arguments)>
int withoutWord(Hub& hub, std::string_view, Arguments arguments) {
    return Run(hub, std::move(arguments));
}

// In the order the words are checked.
const HubCommand kHubCommands[] = {
    {"projects", projectsOrInstallsCommand},
    {"installs", projectsOrInstallsCommand},
    {"cloud", withoutWord<cloudCommand>},
    {"open", withoutWord<openCommand>},
    {"new", withoutWord<newCommand>},
    {"clone", withoutWord<cloneCommand>},
    {"pin", withoutWord<pinCommand>},
    {"channel", withoutWord<channelCommand>},
    {"feed", withoutWord<feedCommand>},
    {"releases", listCommand},
    {"update",
     [](Hub& hub, std::string_view, Arguments arguments) { return updateCommand(hub, std::move(arguments)); }},
    {"install",
     [](Hub& hub, std::string_view, Arguments arguments) {
         // Without a version it installs the newest release, as update does.
         if (arguments.empty()) return updateCommand(hub, std::move(arguments));
         // False marks an install; the repair row passes true and has no shortcut for empty
         // arguments.
         return installCommand(hub, std::move(arguments), false);
     }},
    {"repair",
     [](Hub& hub, std::string_view, Arguments arguments) { return installCommand(hub, std::move(arguments), true); }},
    {"uninstall", withoutWord<uninstallCommand>},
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

// Words are unique in the table, so a new row may go anywhere but must not repeat one: the first
// match wins.
int runHubCommand(Hub& hub, std::string_view word, Arguments arguments) {
    for (const HubCommand& command : kHubCommands) {
        if (command.word == word) return command.run(hub, word, std::move(arguments));
    }
    throw Usage("Unknown command");
}

}  // namespace hub
