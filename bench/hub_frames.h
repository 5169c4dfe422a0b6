// Timing of whole hub frames for the hub benchmarks: from the UI context's frame begin to the
// finished mesh, with the heap allocations per frame after the first. Include it in exactly one
// file of a benchmark program (it brings the allocation counter).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "bench/allocation_counter.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"

namespace korvel::bench {

struct FrameFigures {
    double medianMillis;
    long allocations;  // most in one frame after the first
};

inline constexpr int kHubWidth = 1160, kHubHeight = 738;

// Draws the rounds of frames at UI scale 1 with the pointer resting at (x, y).
inline FrameFigures measureFrames(hub::View& view, UiContext& ui, Window& window, float x, float y, int rounds) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(rounds));
    long most = 0;
    for (int round = 0; round < rounds; ++round) {
        window.setTestPointer(x, y, false);
        window.pumpEvents(false, false);
        const long before = allocations.load();
        const auto start = Clock::now();
        ui.beginFrame(kHubWidth, kHubHeight, x, y, false);
        view.draw(kHubWidth, kHubHeight, 1.0f);
        ui.buildMesh();
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (round > 0) most = std::max(most, allocations.load() - before);
    }
    std::sort(millis.begin(), millis.end());
    return {millis[millis.size() / 2], most};
}

}  // namespace korvel::bench
