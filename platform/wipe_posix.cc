/*
 * Hands the bytes to explicit_bzero; size zero makes no call.
 */
#include "platform/wipe.h"

#include <string.h>

namespace korvel::platform {

void wipe(void* data, std::size_t size) noexcept {
    if (size != 0) ::explicit_bzero(data, size);
}

}  // namespace korvel::platform
