// korvel's lists of projects, engine installations and catalog releases: one text line per
// entry, or one JSON array of their views.
#pragma once

#include <string_view>

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

// The word is "projects", "installs" or "releases"; only "--json" may follow.
int listCommand(Hub& hub, std::string_view word, Arguments arguments);

}  // namespace hub
