// Asking a background task's future whether it is done, without waiting.
#pragma once

#include <chrono>
#include <future>

namespace hub {

// Whether the task holds a result (or failure) that get() returns at once.
template <typename T>
bool ready(const std::future<T>& task) {
    return task.valid() && task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Whether the task was started and has not finished yet.
template <typename T>
bool running(const std::future<T>& task) {
    return task.valid() && !ready(task);
}

}  // namespace hub
