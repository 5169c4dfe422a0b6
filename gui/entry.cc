/*
 * Turns the command line into an exit code. dispatch opens a project or link through openDirectly,
 * or runs the window. If the needed version is missing, openDirectly returns a continuation in
 * place of a code, and dispatch hands it to runGui. Other failures climb to hubMain, which prints
 * them, may show a box, and returns 1.
 */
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
#include "gui/view.h"
#include "platform/close_signals.h"
#include "platform/desktop.h"
#include "platform/process.h"

namespace hub {
namespace {

// Scans the raw arguments, since the failure being reported may come from parsing the options.
bool anyHidden(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--hidden") return true;
    }
    return false;
}

}  // namespace

DirectOpen openDirectly(Hub& hub, std::string_view option, std::string_view value) {
    const std::string link = option == "--open-project-link" ? std::string(value) : std::string();
    const std::string server = link.starts_with(kCloudLinkPrefix) ? korvel::cloud::serverUrl() : std::string();
    // Declared outside the try so that the handler can tell whether the project was obtained
    // before the version was found missing.
    std::optional<Project> project;
    try {
        if (option == "--open-project-link") {
            project = openProjectLink(hub, link, "", std::nullopt);
            if (!project) return {2, nullptr};
        } else {
            project = hub.readProject(korvel::fromUtf8(value));
        }
        return {static_cast<int>(hub.openProject(*project, "", false, false)), nullptr};
    } catch (const MissingVersion& missing) {
        // With a project in hand, the window only has to open it again. Without one, the link
        // itself is retried with the engine the user picks.
        if (project) {
            if (option == "--project") hub.track(project->file, false);
            // The window stays until the editor has started, then the hub quits.
            return {std::nullopt, [project = *project](View& view) { view.openProject(project, false, true); }};
        }
        // The captures are copies, because this function has returned by the time the window runs
        // the continuation.
        return {std::nullopt, [missing, server, link](View& view) {
                    view.offerCheckoutEngine(missing, server, [&view, link](CheckoutEngine chosen) {
                        view.openLink(link, true, std::move(chosen));
                    });
                }};
    }
}

int dispatch(int argc, char** argv) {
    Hub hub(exeDir(), hubHome());
    const std::string_view first = argc > 1 ? argv[1] : "";
    // Only the first argument selects a direct open; in any other place these options go to
    // parseOptions.
    if (first != "--project" && first != "--open-project-link") return runGui(hub, parseOptions(argc, argv), nullptr);
    if (argc != 3) throw std::invalid_argument("Expected one project or link");
    const DirectOpen opened = openDirectly(hub, first, argv[2]);
    // Tests whether a code is present, not its value, so an exit code of 0 also ends here.
    if (opened.exitCode) return *opened.exitCode;
    return runGui(hub, HubOptions(), opened.startup);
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
