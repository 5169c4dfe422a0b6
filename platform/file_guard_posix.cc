#include "platform/file_guard.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>

namespace korvel::platform {

bool claimSoleOpen(const Handle& file) {
    // A later open breaks the claim and notifies its holder by a signal. The default one,
    // SIGIO, would end this process; SIGURG is ignored unless a program asks for it.
    ::fcntl(file.get(), F_SETSIG, SIGURG);
    // A write lease is granted only while no other descriptor has the file open.
    if (::fcntl(file.get(), F_SETLEASE, F_WRLCK) == 0) {
        return true;
    }
    return errno != EAGAIN;
}

}  // namespace korvel::platform
