/*
 * Routes the command line: a leading "mcp" is served in this process, and other commands run the
 * current version's program and return its exit code. Failures thrown on either route end in
 * cliStubMain.
 */
#include "launchers/cli_stub.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "core/install_layout.h"
#include "core/launch.h"
#include "launchers/launch_arguments.h"
#include "launchers/mcp_adapter.h"
#include "platform/names.h"
#include "platform/process.h"

namespace hub {

namespace {

int forward(int argc, char** argv) {
    const std::filesystem::path root = exeDir();
    std::vector<std::string> arguments = launchArguments(argc, argv);
    if (!arguments.empty() && arguments.front() == "mcp") {
        // Removes the routing word, so the adapter sees only its own arguments.
        arguments.erase(arguments.begin());
        return runMcpAdapter(root, arguments);
    }
    const std::filesystem::path folder = currentVersionDir(root);
    // Passes on the caller's working directory, so relative paths in the arguments keep their
    // meaning.
    const korvel::LaunchCommand command{folder / korvel::names::fileName(korvel::names::Program::Cli),
                                        std::filesystem::current_path(), std::move(arguments)};
    return korvel::runAndWait(command, true, true);
}

}  // namespace

int cliStubMain(int argc, char** argv) {
    // With SIGPIPE ignored, writing to a closed pipe fails with an error instead of ending the
    // process.
    korvel::platform::ignoreSigpipe();
    try {
        return forward(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::fflush(stderr);
        return 1;
    }
}

}  // namespace hub
