// One frame of the hub's shell from the UI context's frame begin to the finished mesh, on one
// core with a warm atlas: the sidebar, the header, the status strip and an open 30-row menu; and
// the same shell with the catalog's back button hovered long enough to show its tooltip. Heap
// allocations per frame after the first are counted with replaced allocation functions. Needs
// an X display (a private Xvfb is started); run by hand: build/bench/hub_frame_bench.
#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/hub_frames.h"
#include "bench/hub_view_setup.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"

using korvel::bench::FrameFigures;
using korvel::bench::measureFrames;

int main() {
    korvel::bench::HubViewSetup setup("korvel-hub-frame");
    if (!setup.ready) {
        std::fprintf(stderr, "Needs Xvfb.\n");
        return 1;
    }
    hub::View& view = *setup.view;
    korvel::UiContext& ui = *setup.ui;
    korvel::Window& window = *setup.window;
    view.setStatus("Copied to clipboard.", false);

    // The menu opens at the next frame's layout; its rows are ordinary ones.
    measureFrames(view, ui, window, 600, 300, 1);
    std::vector<hub::Item> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(hub::Item{"Menu row " + std::to_string(i + 1), [] {}, hub::Icon::None, {}, false});
    view.openMenu({600, 120, 10, 10}, rows, 2);
    const FrameFigures menu = measureFrames(view, ui, window, 620, 200, 400);

    view.menu.clear();
    view.setPage(1);
    view.catalogOpen = true;
    const float backX = (32 + 192 + 16), backY = 38;  // the back button's centre at 1160 units
    measureFrames(view, ui, window, backX, backY, 2);
    glfwSetTime(glfwGetTime() + 2.0);  // past the tooltip's delay
    const FrameFigures tip = measureFrames(view, ui, window, backX, backY, 400);

    std::printf("shell with an open 30-row menu and the status strip: median %.3f ms, at most %ld heap allocations "
                "per frame after the first\n",
                menu.medianMillis, menu.allocations);
    std::printf("shell with the back button's tooltip: median %.3f ms, at most %ld heap allocations per frame after "
                "the first (tooltip shown: %s)\n",
                tip.medianMillis, tip.allocations, view.shownTooltip.empty() ? "no" : view.shownTooltip.c_str());
    return 0;
}
