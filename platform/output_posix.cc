#include "platform/output.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/errno_posix.h"

namespace korvel::platform {

void holdClosedStandardStreams() noexcept {
    // Opened the other way round: reads from standard input and writes to the outputs fail.
    constexpr struct {
        int descriptor;
        int openFlags;
    } kStreams[] = {{STDIN_FILENO, O_WRONLY}, {STDOUT_FILENO, O_RDONLY}, {STDERR_FILENO, O_RDONLY}};
    for (const auto& stream : kStreams) {
        if (::fcntl(stream.descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one, as the lower streams are open or already held.
        ::open("/dev/null", stream.openFlags);
    }
}

std::error_code writeStandardOutput(std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = retryOnInterrupt([&] { return ::write(STDOUT_FILENO, bytes.data(), bytes.size()); });
        if (written < 0) return lastError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace korvel::platform
