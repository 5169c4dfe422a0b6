// korvel's commands on projects: the projects sub-commands, new, clone and pin, and the
// installs sub-commands that register engine folders.
#pragma once

#include <string_view>

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

// "projects" or "installs" followed by a sub-command: list, or one that takes one argument.
int projectsOrInstallsCommand(Hub& hub, std::string_view word, Arguments arguments);

// new DIR [--version V]: prints the new manifest's path.
int newCommand(Hub& hub, Arguments arguments);

// clone SRC DEST [--z-up] [--version V]: prints the new manifest's path.
int cloneCommand(Hub& hub, Arguments arguments);

// pin PROJECT VERSION, whatever the project pinned before.
int pinCommand(Hub& hub, Arguments arguments);

}  // namespace hub
