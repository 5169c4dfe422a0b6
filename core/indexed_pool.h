// A few threads made for one call that run a job for each index, then are joined.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace hub {

// Runs job(i) for every i below count on at most `threads` threads, the calling thread among
// them, and returns once all have ended. What each job threw is kept at its index (null for
// none), so the caller can raise it in index order; nothing escapes a thread. When no further
// thread can be started, those already running do the rest.
std::vector<std::exception_ptr> runOnPool(std::size_t count, unsigned threads,
                                          const std::function<void(std::size_t)>& job);

}  // namespace hub
