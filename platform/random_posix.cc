/*
 * Fills the buffer from getrandom in a loop, since one call may give fewer bytes than asked for;
 * size 0 succeeds at once.
 */
#include "platform/random.h"

#include <sys/random.h>

#include "platform/errno_posix.h"

namespace korvel::platform {

bool fillRandom(void* buffer, std::size_t size) noexcept {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = retryOnInterrupt([&] { return ::getrandom(bytes, size, 0); });
        if (got < 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace korvel::platform
