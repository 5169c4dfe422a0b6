/*
 * Runs one command per process: it prepares the process, checks that each argument is UTF-8 and
 * lets the first word pick the command. Words that need no Hub are answered before one is built.
 * Exceptions from a command end here as a message and an exit code, and the state of the result
 * output is looked at last.
 */
#include "cli/entry.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/local_commands.h"
#include "cli/output.h"
#include "cli/usage.h"
#include "core/hub.h"
#include "core/hub_home.h"
#include "core/install_layout.h"
#include "core/utf8.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/session_bus.h"

namespace hub {

namespace {

std::string argumentText(const char* argument) {
    std::string text(argument);
    if (!korvel::isValidUtf8(text)) throw std::runtime_error("Invalid UTF-8 path");
    return text;
}

int dispatch(int argc, char** argv) {
    if (argc < 2) return startHubCommand();
    const std::string word = argumentText(argv[1]);
    Arguments arguments;
    for (int i = 2; i < argc; ++i) arguments.push_back(argumentText(argv[i]));

    if (word == "help" || word == "--help" || word == "-h") return helpCommand(arguments);
    if (word == "mcp") return mcpCommand(arguments);
    if (word == "storage") return storageCommand(std::move(arguments));
    // Built before the word is looked at further, so a broken storage folder is what is reported.
    Hub hub(exeDir(), hubHome());
    return runHubCommand(hub, word, std::move(arguments));
}

int reportedRun(int argc, char** argv) {
    try {
        // Handlers are tried in order, so Usage has to stand before std::exception to get code 2
        // and the pointer to help.
        return dispatch(argc, argv);
    } catch (const Usage& error) {
        reportFailure(error.what(), true);
        return 2;
    } catch (const std::exception& error) {
        reportFailure(error.what(), false);
        return 1;
    }
}

}  // namespace

int cliMain(int argc, char** argv) {
    korvel::platform::holdClosedStandardStreams();
    korvel::platform::ignoreSigpipe();
    korvel::platform::adoptUserSessionBus();
    const int code = reportedRun(argc, argv);
    // A failed write of results does not throw but is only remembered, so it is asked for once the
    // command has ended. A command that returned 0 then ends with 1, while a usage error stays 2.
    const std::error_code error = outputFailure();
    if (!error) return code;
    reportFailure("Cannot write the output (system error " + std::to_string(error.value()) + ")", false);
    // A failure already reported keeps its own code.
    return code == 0 ? 1 : code;
}

}  // namespace hub
