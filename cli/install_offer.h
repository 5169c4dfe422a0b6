// Install on demand: a command that finds its engine version missing offers to install it from
// the release catalog and runs once more.
#pragma once

#include <functional>
#include <string_view>

#include "core/hub.h"

namespace hub {

// Runs the action; on a missing engine version installs it (asked on the console, or at once
// with installMissing) and runs the action one more time. In JSON mode a refused offer is
// answered on standard output with exit code 1.
int withEngineInstall(Hub& hub, bool json, bool installMissing, const std::function<int()>& action);

// Asks on the console whether to install the version; false without asking when standard input
// or standard error is not a terminal.
bool confirmEngineInstall(Hub& hub, std::string_view version);

}  // namespace hub
