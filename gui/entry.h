// KorvelHub's front door: a project or link opened directly, or the window, and the report of
// a failure that ends the program.
#pragma once

#include <optional>
#include <string_view>

#include "core/hub.h"
#include "gui/run_loop.h"

namespace hub {

// What the direct open leaves: its exit code, or the window's start-up continuation when the
// engine is missing and the window must offer it.
struct DirectOpen {
    std::optional<int> exitCode;
    StartupContinuation startup;
};

// Opens the project (--project) or link (--open-project-link) without a window.
DirectOpen openDirectly(Hub& hub, std::string_view option, std::string_view value);

// The process entry; returns the exit code: 0, 2 when a link gave no project, 1 after a failure.
int hubMain(int argc, char** argv);

// Opens the project or link of the command line, or runs the window.
int dispatch(int argc, char** argv);

}  // namespace hub
