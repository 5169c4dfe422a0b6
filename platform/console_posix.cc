#include "platform/console.h"

#include <unistd.h>

namespace korvel::platform {

bool isConsole(StandardStream stream) {
    return isatty(stream == StandardStream::Input ? STDIN_FILENO : STDERR_FILENO) == 1;
}

}  // namespace korvel::platform
