// Termination, interrupt and hang-up signals taken by one watching thread instead of ending the
// program, so that a windowed program can close as its close button does.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace korvel::platform {

class CloseSignals {
public:
    // Blocks the three signals in the calling thread, and so in every thread it starts later:
    // make it in main before any other thread. onSignal runs on the watching thread for each
    // signal taken. A signal the program was started with ignored (as nohup ignores SIGHUP)
    // stays ignored and is not watched.
    explicit CloseSignals(std::function<void()> onSignal);
    // Stops the watch and unblocks the signals in the calling thread again.
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

private:
    std::function<void()> onSignal_;
    std::vector<int> watched_;
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

}  // namespace korvel::platform
