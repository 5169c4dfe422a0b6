#include "cli/engine_program_commands.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "cli/usage.h"
#include "core/launch.h"
#include "core/text.h"
#include "platform/names.h"

namespace hub {

namespace {

// The arguments are the server's own, such as --stdio; a project only chooses the engine.
int lspCommand(Hub& hub, Arguments arguments) {
    const std::string given = takeOption(arguments, "--project");
    const bool useDefault = takeFlag(arguments, "--default");
    if (useDefault && !given.empty()) throw Usage("Choose --project or --default");
    // Standard input and output carry the protocol's bytes; on this platform they are never
    // translated, so there is no mode to switch.
    korvel::LaunchCommand plan = hub.toolCommand(useDefault ? Project{} : hub.findProject(given), "lsp", "", false);
    plan.args = std::move(arguments);
    return korvel::runAndWait(plan, true, true);
}

// Only a project the user names is played; the working folder is not searched.
int playCommand(Hub& hub, Arguments arguments) {
    const std::string given = takeOption(arguments, "--project");
    korvel::LaunchCommand plan =
        hub.toolCommand(given.empty() ? Project{} : hub.resolveProject(given), "player", "", false);
    plan.args.insert(plan.args.end(), arguments.begin(), arguments.end());
    return korvel::runAndWait(plan, true, true);
}

}  // namespace

int projectToolCommand(Hub& hub, std::string_view tool, Arguments arguments) {
    const Project project = hub.findProject(takeOption(arguments, "--project"));
    if (project.file.empty()) throw Usage("Run inside a Korvel project or specify --project PROJECT");
    const Runtime engine = hub.resolveRuntime(project.version);
    korvel::LaunchCommand command{engine.bin / std::string(korvel::names::fileName(korvel::names::Program::Workspace)),
                                  std::filesystem::current_path(),
                                  {"--cli", engine.version, korvel::toUtf8(project.file), std::string(tool)}};
    command.args.insert(command.args.end(), arguments.begin(), arguments.end());
    return korvel::runAndWait(command, true, true);
}

int toolLauncherCommand(Hub& hub, std::string_view word, Arguments arguments) {
    if (word == "lsp") return lspCommand(hub, std::move(arguments));
    if (word == "play") return playCommand(hub, std::move(arguments));
    throw std::invalid_argument("Expected lsp or play");
}

}  // namespace hub
