// How the Linux sources of platform/ read errno: as a std::error_code, and by retrying a call
// that a signal interrupted. Included only by *_posix.cc files.
#pragma once

#include <cerrno>
#include <system_error>

namespace korvel::platform {

// The error the last failed call left in errno.
inline std::error_code lastError() { return {errno, std::generic_category()}; }

// Calls again while the call fails with -1 and EINTR; its last result.
template <typename Call>
auto retryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

}  // namespace korvel::platform
