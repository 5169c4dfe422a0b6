// korvel's commands on engine versions and their source: the release channel, the catalog in
// force, and installing, repairing and removing one version.
#pragma once

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

// channel [NAME]: prints the channel in force, after choosing NAME.
int channelCommand(Hub& hub, Arguments arguments);

// feed [PATH or URL or --default or --off]: prints the catalog in force (an empty line when
// updates are disabled), after the change.
int feedCommand(Hub& hub, Arguments arguments);

// install VERSION, or repair VERSION with repair set.
int installCommand(Hub& hub, Arguments arguments, bool repair);

// uninstall VERSION.
int uninstallCommand(Hub& hub, Arguments arguments);

}  // namespace hub
