// One frame of the hub's Installs page from the UI context's frame begin to the finished mesh,
// on one core with a warm atlas: 50 installations whose paths fit their column, with the
// menu of the first one open as its options button opens it, and the pointer resting on the
// menu. Heap allocations per frame after the first are counted with replaced allocation
// functions. Needs an X display (a private Xvfb is started); run by hand:
// build/bench/hub_installs_bench.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/hub_frames.h"
#include "bench/hub_view_setup.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"

namespace {

// Installations as a user's list holds them: managed versions of both channels, located builds
// and the program folder's own, one of them the default and one incomplete.
std::vector<hub::Runtime> fiftyInstallations() {
    std::vector<hub::Runtime> installs;
    for (int i = 0; i < 50; ++i) {
        hub::Runtime install;
        const bool preview = i % 4 == 1;
        install.version = "1." + std::to_string(49 - i) + ".0" + (preview ? "-preview.2" : "");
        install.channel = preview ? "preview" : "stable";
        install.managed = i % 5 != 3 && i != 49;
        install.bundled = i == 49;
        install.bin = install.managed ? "/home/user/.korvel/versions/" + install.version
                                      : "/opt/korvel/build-" + std::to_string(i);
        install.ready = i != 7;
        install.isDefault = i == 2;
        installs.push_back(std::move(install));
    }
    return installs;
}

// A press of the primary button at (x, y), then the action it queued.
void click(korvel::bench::HubViewSetup& setup, float x, float y) {
    hub::View& view = *setup.view;
    korvel::UiContext& ui = *setup.ui;
    korvel::Window& window = *setup.window;
    for (const bool down : {false, true, false}) {
        window.setTestPointer(x, y, down);
        window.pumpEvents(false, false);
        ui.beginFrame(korvel::bench::kHubWidth, korvel::bench::kHubHeight, x, y, down);
        view.draw(korvel::bench::kHubWidth, korvel::bench::kHubHeight, 1.0f);
        ui.buildMesh();
    }
    view.runPending();
}

}  // namespace

int main() {
    korvel::bench::HubViewSetup setup("korvel-hub-installs");
    if (!setup.ready) {
        std::fprintf(stderr, "Needs Xvfb.\n");
        return 1;
    }
    hub::View& view = *setup.view;
    view.setPage(1);
    view.installs = fiftyInstallations();

    // The first row's options button, with the page unscrolled.
    click(setup, 1128 - 16, 132 + 30);
    if (view.menu.empty()) {
        std::fprintf(stderr, "The installation menu did not open.\n");
        return 1;
    }
    const std::size_t menuRows = view.menu.size();
    korvel::UiContext& ui = *setup.ui;
    korvel::Window& window = *setup.window;
    korvel::bench::measureFrames(view, ui, window, 600, 300, 1);  // lays the menu out
    const float x = view.menuBox.x + view.menuBox.width / 2, y = view.menuBox.y + 20;
    const korvel::bench::FrameFigures open = korvel::bench::measureFrames(view, ui, window, x, y, 400);
    const korvel::bench::FrameFigures page = [&] {
        view.menu.clear();
        return korvel::bench::measureFrames(view, ui, window, 600, 400, 400);
    }();
    std::printf("Installs page, 50 installations, installation menu open (%zu rows): median %.3f ms, at most %ld "
                "heap allocations per frame after the first\n",
                menuRows, open.medianMillis, open.allocations);
    std::printf("Installs page, 50 installations, pointer on a row: median %.3f ms, at most %ld heap allocations "
                "per frame after the first\n",
                page.medianMillis, page.allocations);
    return 0;
}
