// A frame of the hub's Projects page with 1,000 projects, from the UI context's frame begin to
// the finished mesh on one core with a warm atlas, in grid and list, with and without a search
// text, in both sort orders, with the heap allocations per frame after the first; and the
// View's reload of a storage folder listing about 900 projects beside the library's own list
// call. Needs an X display (a private Xvfb is started); run by hand: build/bench/hub_projects_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/hub_frames.h"
#include "bench/hub_view_setup.h"
#include "bench/project_fixture.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The pointer rests on the first tile, so it is hovered and asks for its tooltip.
korvel::bench::FrameFigures measure(hub::View& view, korvel::UiContext& ui, korvel::Window& window) {
    return korvel::bench::measureFrames(view, ui, window, 400, 200, 300);
}

// Projects as a user's list holds them: mixed favourites, times, pins and Cloud links.
std::vector<hub::Project> thousandProjects() {
    std::vector<hub::Project> projects;
    for (int i = 0; i < 1000; ++i) {
        hub::Project project;
        project.name = "Project " + std::to_string((i * 7919) % 1000);
        project.file = std::filesystem::path("/home/user/Korvel Projects") / ("game-" + std::to_string(i)) /
                       "Game.korvelproj";
        project.exists = true;
        project.favorite = i % 37 == 0;
        project.modified = i % 11 == 0 ? 0 : 1700000000 + (i * 104729) % 5000000;
        project.version = i % 3 == 0 ? "" : "1.4.0";
        if (i % 5 == 0) {
            project.endpoint = "https://cloud.example.test";
            project.cloudId = "id-" + std::to_string(i);
            project.role = "Draft";
            project.revision = 3;
        }
        projects.push_back(std::move(project));
    }
    return projects;
}

}  // namespace

int main() {
    const bench::ProjectFixture fixture(1000);
    korvel::bench::HubViewSetup setup("korvel-hub-projects");
    if (!setup.ready) {
        std::fprintf(stderr, "Needs Xvfb.\n");
        return 1;
    }
    hub::View& view = *setup.view;
    korvel::UiContext& ui = *setup.ui;
    korvel::Window& window = *setup.window;

    // The page without entries, for the shell's and the toolbar's share.
    view.defaultVersion = "1.4.0";
    const korvel::bench::FrameFigures empty = measure(view, ui, window);
    std::printf("no projects: median %.3f ms, at most %ld heap allocations per frame after the first\n",
                empty.medianMillis, empty.allocations);
    view.projects = thousandProjects();
    for (const bool grid : {true, false}) {
        for (const bool byName : {false, true}) {
            for (const char* search : {"", "project 1"}) {
                view.grid = grid;
                view.sortByName = byName;
                view.search = search;
                view.scroll = 0;
                const korvel::bench::FrameFigures figures = measure(view, ui, window);
                std::printf("%s, %s, search \"%s\" (%zu shown): median %.3f ms, at most %ld heap allocations per "
                            "frame after the first\n",
                            grid ? "grid" : "list", byName ? "by name" : "by last change", search,
                            view.visibleProjects().size(), figures.medianMillis, figures.allocations);
            }
        }
    }

    // The same storage folder read by the View and by the library.
    std::filesystem::copy_file(fixture.root / "store" / "hub.json", setup.root / "hub" / "hub.json",
                               std::filesystem::copy_options::overwrite_existing);
    view.search.clear();
    std::vector<double> reloads, lists;
    std::size_t listed = 0;
    for (int round = 0; round < 15; ++round) {
        auto start = Clock::now();
        view.reload();
        reloads.push_back(millisSince(start));
        start = Clock::now();
        listed = setup.model->projects().size();
        lists.push_back(millisSince(start));
    }
    std::printf("reload of %zu projects: median %.3f ms; the library's projects(): median %.3f ms\n", listed,
                median(reloads), median(lists));
    return 0;
}
