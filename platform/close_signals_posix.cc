#include "platform/close_signals.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace korvel::platform {
namespace {

sigset_t closeSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

CloseSignals::CloseSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    const sigset_t set = closeSet();
    if (int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
        throw std::system_error(error, std::generic_category(), "Cannot block the close signals");
    }
    watcher_ = std::thread([this] {
        const sigset_t watched = closeSet();
        for (;;) {
            int taken = 0;
            if (sigwait(&watched, &taken) != 0 || stopping_.load()) return;
            onSignal_();
        }
    });
}

CloseSignals::~CloseSignals() {
    stopping_.store(true);
    // Directed at the watcher, which is the thread waiting for it.
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    const sigset_t set = closeSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace korvel::platform
