/*
 * Hands out indices through one atomic counter, so whichever thread is free takes the next job and
 * each index is run once.
 */
#include "core/indexed_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace hub {

std::vector<std::exception_ptr> runOnPool(std::size_t count, unsigned threads,
                                          const std::function<void(std::size_t)>& job) {
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next = 0;
    const auto work = [&]() noexcept {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    {
        // The calling thread counts as one: threads 4 and count 3 give 2 helpers, and threads 0 is
        // treated as 1, giving none.
        const std::size_t helpersWanted = count == 0 ? 0 : std::min<std::size_t>(std::max(threads, 1u), count) - 1;
        std::vector<std::jthread> helpers;
        helpers.reserve(helpersWanted);
        for (std::size_t i = 0; i < helpersWanted; ++i) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        // The helpers join at the closing brace, so none can still write to failures when it is
        // returned.
        work();
    }
    return failures;
}

}  // namespace hub
