/*
 * Turns command-line words into calls on the hub. The projects and installs commands look their
 * sub-command up in a table of functions, while new, clone and pin call the hub or the project
 * creation code directly. Options and flags are taken out of the arguments before the positionals
 * are counted, since the rest of the code reads positionals by index. A wrong command line leaves
 * as a Usage exception.
 */
#include "cli/project_commands.h"

#include <optional>
#include <string>

#include "cli/list_command.h"
#include "cli/output.h"
#include "cli/usage.h"
#include "opening/project_create.h"
#include "core/text.h"

namespace hub {

namespace {

void printManifest(const Project& project) { printLine(korvel::toUtf8(project.file)); }

// The run member is a plain function pointer, so the lambdas in the tables cannot capture
// anything; what they need comes in through the two parameters.
struct SubCommand {
    std::string_view word;
    void (*run)(Hub& hub, const std::string& argument);
};

// Here "add" takes a path as typed, while the other entries first resolve their argument to a
// known project and pass on its file.
const SubCommand kProjectCommands[] = {
    {"add", [](Hub& hub, const std::string& path) { printManifest(hub.track(korvel::fromUtf8(path), false)); }},
    {"forget", [](Hub& hub, const std::string& project) { hub.forget(hub.resolveProject(project).file); }},
    {"favorite", [](Hub& hub, const std::string& project) { hub.favorite(hub.resolveProject(project).file, true); }},
    {"unfavorite", [](Hub& hub, const std::string& project) { hub.favorite(hub.resolveProject(project).file, false); }},
};

const SubCommand kInstallCommands[] = {
    {"add", [](Hub& hub, const std::string& folder) { hub.registerRuntime(korvel::fromUtf8(folder)); }},
    {"forget", [](Hub& hub, const std::string& folder) { hub.forgetRuntime(korvel::fromUtf8(folder)); }},
    {"default", [](Hub& hub, const std::string& folder) { hub.setDefault(korvel::fromUtf8(folder)); }},
};

// N is deduced from the table, so an entry can be added without updating a count.
template <std::size_t N>
void runSubCommand(Hub& hub, const SubCommand (&table)[N], const std::string& word, const std::string& argument,
                   const char* unknown) {
    for (const SubCommand& command : table) {
        if (command.word == word) return command.run(hub, argument);
    }
    throw Usage(unknown);
}

}  // namespace

int projectsOrInstallsCommand(Hub& hub, std::string_view word, Arguments arguments) {
    if (arguments.empty()) throw Usage("Expected a subcommand");
    // A copy, because the next line removes this element from the arguments.
    const std::string sub = arguments.front();
    shiftArgument(arguments);
    if (sub == "list") return listCommand(hub, word, std::move(arguments));
    // The count is checked before the name, so an unknown name alone is a wrong count.
    expectPositionals(arguments, 1);
    // Any word other than "projects" selects the installs table.
    if (word == "projects") {
        runSubCommand(hub, kProjectCommands, sub, arguments.front(), "Unknown projects command");
    } else {
        runSubCommand(hub, kInstallCommands, sub, arguments.front(), "Unknown installs command");
    }
    return 0;
}

int newCommand(Hub& hub, Arguments arguments) {
    const std::string version = takeOption(arguments, "--version");
    expectPositionals(arguments, 1);
    printManifest(hub.createProject(korvel::fromUtf8(arguments.front()), version));
    return 0;
}

int cloneCommand(Hub& hub, Arguments arguments) {
    const bool zUp = takeFlag(arguments, "--z-up");
    const std::string version = takeOption(arguments, "--version");
    expectPositionals(arguments, 2);
    printManifest(createProjectFrom(hub, korvel::fromUtf8(arguments[0]), korvel::fromUtf8(arguments[1]), zUp, version));
    return 0;
}

int pinCommand(Hub& hub, Arguments arguments) {
    expectPositionals(arguments, 2);
    // The empty last argument names no previously pinned version, so the pin does not depend on
    // one.
    hub.pin(hub.resolveProject(arguments[0]).file, arguments[1], std::nullopt);
    return 0;
}

}  // namespace hub
