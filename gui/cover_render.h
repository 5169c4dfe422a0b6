// The thread of the one project cover render, which may outlast the frame that started it but
// never the View that owns it.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "render/image/image.h"

namespace hub {

class CoverRender {
public:
    CoverRender() = default;
    // Asks a running render to stop, then waits for its thread.
    ~CoverRender();
    CoverRender(const CoverRender&) = delete;
    CoverRender& operator=(const CoverRender&) = delete;

    // Runs the task on a thread of its own, after waiting for the thread of the render before;
    // the task is handed the stop flag. Throws std::system_error when no thread can start.
    std::future<korvel::Image> start(std::function<korvel::Image(const std::atomic<bool>& stop)> task);
    // Waits for the thread of a render whose result has been taken.
    void join();

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace hub
