/*
 * Runs cover renders one at a time on a single owned thread, handing each image or exception back
 * through a future.
 */
#include "gui/cover_render.h"

#include <utility>

namespace hub {

CoverRender::~CoverRender() {
    stop_.store(true);
    join();
}

std::future<korvel::Image> CoverRender::start(std::function<korvel::Image(const std::atomic<bool>& stop)> task) {
    join();
    std::packaged_task<korvel::Image()> run([this, task = std::move(task)] { return task(stop_); });
    // The future has to be taken before the task is moved into the thread.
    std::future<korvel::Image> result = run.get_future();
    thread_ = std::thread(std::move(run));
    return result;
}

void CoverRender::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace hub
