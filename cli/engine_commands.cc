/*
 * Each command checks its arguments and then calls the Hub, which does the work. The channel and
 * feed commands read the value back from the Hub after any change, so they print what is in force
 * rather than what was typed.
 */
#include "cli/engine_commands.h"

#include "cli/output.h"

namespace hub {

int channelCommand(Hub& hub, Arguments arguments) {
    if (!arguments.empty()) {
        expectPositionals(arguments, 1);
        hub.channel(arguments.front());
    }
    printLine(hub.effectiveChannel());
    return 0;
}

int feedCommand(Hub& hub, Arguments arguments) {
    // --off is taken first, so with both flags given --default is still among the arguments when
    // they are checked to be empty.
    if (takeFlag(arguments, "--off")) {
        expectPositionals(arguments, 0);
        hub.setFeed("");
    } else if (takeFlag(arguments, "--default")) {
        expectPositionals(arguments, 0);
        hub.resetFeed();
    } else if (!arguments.empty()) {
        expectPositionals(arguments, 1);
        hub.setFeed(arguments.front());
    }
    printLine(hub.feed());
    return 0;
}

int installCommand(Hub& hub, Arguments arguments, bool repair) {
    expectPositionals(arguments, 1);
    hub.install(arguments.front(), repair, "");
    return 0;
}

int uninstallCommand(Hub& hub, Arguments arguments) {
    expectPositionals(arguments, 1);
    hub.remove(arguments.front());
    return 0;
}

}  // namespace hub
