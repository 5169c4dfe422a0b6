// korvel open: a local project in its engine's editor (or only the plan of that launch), or a
// project link brought onto this machine first.
#pragma once

#include <optional>
#include <string>

#include "cli/arguments.h"
#include "core/hub.h"
#include "core/project.h"

namespace hub {

// open PROJECT [--version V] [--wait] [--offline] [--dry-run [--json]]; returns the editor's
// exit code with --wait, 2 when a link yields no project, else 0.
int openCommand(Hub& hub, Arguments arguments);

// Opens the project the link leads to; the slot keeps that project once found, so that a run
// after an engine install opens it without asking the user again.
int openLinkAction(Hub& hub, const std::string& link, const std::string& version, bool wait, bool offline,
                   std::optional<Project>& slot);

}  // namespace hub
