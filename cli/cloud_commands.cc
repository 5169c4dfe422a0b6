/*
 * Dispatches korvel cloud: the first argument picks a table row by exact match, and that row's
 * handler gets the rest, so {"pull", "game"} calls cloudPullCommand with {"game"}. An absent or
 * unknown word throws Usage.
 */
#include "cli/cloud_commands.h"

#include <string>
#include <string_view>

#include "cli/usage.h"

namespace hub {

namespace {

struct CloudSubcommand {
    std::string_view word;
    int (*run)(Hub& hub, Arguments arguments);
};

const CloudSubcommand kCloudSubcommands[] = {
    {"server", cloudServerCommand}, {"login", cloudLoginCommand},       {"logout", cloudLogoutCommand},
    {"whoami", cloudWhoamiCommand}, {"projects", cloudProjectsCommand}, {"members", cloudMembersCommand},
    {"create", cloudCreateCommand}, {"connect", cloudConnectCommand},   {"disconnect", cloudDisconnectCommand},
    {"save", cloudSaveCommand},     {"pull", cloudPullCommand},         {"checkout", cloudCheckoutCommand},
    {"upload", cloudUploadCommand}, {"publish", cloudPublishCommand},
};

}  // namespace

int cloudCommand(Hub& hub, Arguments arguments) {
    if (arguments.empty()) throw Usage("Expected a subcommand");
    // Copied, not referenced, because shiftArgument erases this element and the loop still needs
    // the word.
    const std::string word = arguments.front();
    shiftArgument(arguments);
    for (const CloudSubcommand& subcommand : kCloudSubcommands) {
        if (subcommand.word == word) return subcommand.run(hub, std::move(arguments));
    }
    throw Usage("Unknown cloud command");
}

}  // namespace hub
