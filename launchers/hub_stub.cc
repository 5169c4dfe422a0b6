#include "launchers/hub_stub.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "core/install_layout.h"
#include "core/launch.h"
#include "core/text.h"
#include "launchers/launch_arguments.h"
#include "platform/desktop.h"
#include "platform/names.h"
#include "platform/process.h"

namespace hub {

namespace {

void startHub(int argc, char** argv) {
    const std::filesystem::path folder = currentVersionDir(exeDir());
    const korvel::LaunchCommand command{folder / korvel::names::fileName(korvel::names::Program::Hub),
                                        std::filesystem::current_path(), launchArguments(argc, argv)};
    korvel::runAndWait(command, false, false);
}

}  // namespace

int hubStubMain(int argc, char** argv) {
    korvel::platform::ignoreSigpipe();
    try {
        startHub(argc, argv);
        return 0;
    } catch (const std::exception& error) {
        // Bytes outside UTF-8 and control characters are shown as \xHH, in the box as here.
        const std::string message = korvel::terminalText(error.what());
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        // Standard error already carries the message, so a dialog that cannot be shown adds nothing.
        korvel::platform::showError("Korvel Hub", message);
        return 1;
    }
}

}  // namespace hub
