// Where a close signal goes: to the hub window while there is one, and to the window about to
// be made when it comes earlier.
#pragma once

#include <mutex>

#include "render/window/window.h"

namespace hub {

class CloseRequest {
public:
    // From any thread.
    void signal();
    // The window to close from now on; closes it at once after an earlier signal.
    void attach(korvel::Window& window);
    void detach();

private:
    std::mutex mutex_;
    korvel::Window* window_ = nullptr;
    bool requested_ = false;
};

// The process's one request, fed by the close signals.
CloseRequest& closeRequest();

}  // namespace hub
