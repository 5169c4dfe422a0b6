// The commands that work on a Hub, by their command word.
#pragma once

#include <string_view>

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

// Runs the command the word names with a Hub built for it; an unknown word is a usage error.
int runHubCommand(Hub& hub, std::string_view word, Arguments arguments);

}  // namespace hub
