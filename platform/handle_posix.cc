#include "platform/handle.h"

#include <unistd.h>

namespace korvel::platform {

void closeDescriptor(int descriptor) noexcept {
    // Linux releases the descriptor even when close reports EINTR, so it is never retried.
    ::close(descriptor);
}

}  // namespace korvel::platform
