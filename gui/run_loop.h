// KorvelHub's window from start to exit: theme, fonts, window, renderer, the View and the
// frame loop that draws only when something may have changed.
#pragma once

#include <functional>

#include "core/hub.h"
#include "gui/options.h"

namespace hub {

class View;

// Runs once with the View, before the first frame.
using StartupContinuation = std::function<void(View&)>;

// Returns 0 when the window closed, the View quit or the frame limit was reached.
int runGui(Hub& hub, const HubOptions& options, const StartupContinuation& startup);

}  // namespace hub
