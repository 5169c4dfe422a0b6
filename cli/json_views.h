// The JSON forms in which launch plans, projects, releases and engine installations leave the
// hub, shared by korvel's --json output and KorvelMcp; every member always present.
#pragma once

#include "core/command_line.h"
#include "core/json.h"
#include "core/project.h"
#include "core/release.h"
#include "core/runtime.h"

namespace hub {

korvel::Json launchPlanJson(const korvel::LaunchCommand& command);
korvel::Json projectJson(const Project& project);
korvel::Json releaseJson(const Release& release);
// The installation view is also a stored format: KorvelMcp keeps engines in it.
korvel::Json installJson(const Runtime& runtime);

}  // namespace hub
