// What the fake engine's run shares of a terminal: which of its standard streams are one, and
// whether it may read that terminal (its process group is the foreground one).
#pragma once

#include <unistd.h>

#include "core/json.h"

inline korvel::Json terminalState() {
    return korvel::Json{{"stdin", ::isatty(STDIN_FILENO) == 1},
                        {"stdout", ::isatty(STDOUT_FILENO) == 1},
                        {"stderr", ::isatty(STDERR_FILENO) == 1},
                        {"foreground", ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()}};
}
