/*
 * Carries out the commands that need no Hub object: starting korvel's companion programs, printing
 * the help and showing or changing the storage folder. The companion programs are taken from the
 * folder of korvel's own executable, so the working folder has no say in which one runs.
 */
#include "cli/local_commands.h"

#include <filesystem>
#include <string>

#include "cli/output.h"
#include "cli/usage.h"
#include "core/hub_home.h"
#include "core/hub_storage_move.h"
#include "core/install_layout.h"
#include "core/launch.h"
#include "core/text.h"
#include "platform/names.h"

namespace hub {

namespace {

std::filesystem::path ownProgram(korvel::names::Program program) {
    return exeDir() / std::string(korvel::names::fileName(program));
}

}  // namespace

int startHubCommand() {
    const std::filesystem::path folder = exeDir();
    // The result is dropped because nobody waits for the windowed program; 0 says nothing about
    // how it ends.
    korvel::runAndWait({ownProgram(korvel::names::Program::Hub), folder, {}}, false, false);
    return 0;
}

int helpCommand(const Arguments& arguments) {
    if (!arguments.empty()) throw Usage("Missing or unexpected argument");
    printText(usageText());
    return 0;
}

int mcpCommand(const Arguments& arguments) {
    if (!arguments.empty() && arguments.front() == "--hosted-v1") {
        throw Usage("Use korvel mcp [--agent NAME] [--read-only] [--invite-file PATH]");
    }
    return korvel::runAndWait({ownProgram(korvel::names::Program::Mcp), std::filesystem::current_path(), arguments},
                              true, true);
}

int storageCommand(Arguments arguments) {
    if (!arguments.empty()) {
        if (takeFlag(arguments, "--default")) {
            // Checked before the change, so "storage --default PATH" is refused with the folder
            // left as it was.
            if (!arguments.empty()) throw Usage("Missing or unexpected argument");
            setHubHome({});
        } else {
            expectPositionals(arguments, 1);
            setHubHome(korvel::fromUtf8(arguments.front()));
        }
        // The note goes to standard error, which leaves the folder as the only text on standard
        // output.
        noteLine("Using the selected Hub profile. Installed engines stay in their original folder.");
    }
    printLine(korvel::toUtf8(hubHome()));
    return 0;
}

}  // namespace hub
