#include "gui/entry.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/endpoint.h"
#include "cloud/project_links.h"
#include "core/hub.h"
#include "core/hub_home.h"
#include "core/install_layout.h"
#include "core/missing_version.h"
#include "core/text.h"
#include "gui/close_request.h"
#include "gui/options.h"
#include "gui/run_loop.h"
#include "platform/close_signals.h"
#include "platform/desktop.h"
#include "platform/process.h"

namespace hub {
namespace {

bool anyHidden(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--hidden") return true;
    }
    return false;
}

// The direct open; none when the engine is missing and the window must offer it.
std::optional<int> openDirectly(Hub& hub, std::string_view option, std::string_view value) {
    std::optional<Project> project;
    try {
        if (option == "--open-project-link") {
            project = openProjectLink(hub, value, "", std::nullopt);
            if (!project) return 2;
        } else {
            project = hub.readProject(korvel::fromUtf8(value));
        }
        return static_cast<int>(hub.openProject(*project, "", false, false));
    } catch (const MissingVersion&) {
        if (project && option == "--project") hub.track(project->file, false);
        return std::nullopt;
    }
}

}  // namespace

int dispatch(int argc, char** argv) {
    Hub hub(exeDir(), hubHome());
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first != "--project" && first != "--open-project-link") return runGui(hub, parseOptions(argc, argv), nullptr);
    if (argc != 3) throw std::invalid_argument("Expected one project or link");
    if (const std::optional<int> code = openDirectly(hub, first, argv[2])) return *code;
    return runGui(hub, HubOptions(), nullptr);
}

int hubMain(int argc, char** argv) {
    korvel::platform::ignoreSigpipe();
    // Made before any other thread, so every thread leaves the close signals to its watcher.
    const korvel::platform::CloseSignals signals([] { closeRequest().signal(); });
    try {
        return dispatch(argc, argv);
    } catch (const std::exception& error) {
        const std::string message = korvel::terminalText(error.what());
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        if (!anyHidden(argc, argv)) {
            // Standard error already carries the message, so a box that fails adds nothing.
            korvel::platform::showError("Korvel Hub", message);
        }
        return 1;
    }
}

}  // namespace hub
