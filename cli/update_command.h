// korvel update (and install without a version): installs the newest release of a channel that
// no ready installation provides yet.
#pragma once

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

int updateCommand(Hub& hub, Arguments arguments);

}  // namespace hub
