// How soon the hub window shows a hub.json that another program changed: a View on the real
// clock runs the frame loop's idle rule (a pass at least every 0.08 s, the storage-folder check
// at most once a second) while a child process adds one project to hub.json through the
// library's locked atomic write, 20 times; each latency runs from the child's rename to the end
// of the first frame whose View lists the project. Needs an X display (a private Xvfb is
// started); run by hand: build/bench/hub_watch_bench.
#include <GLFW/glfw3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/hub_view_setup.h"
#include "core/hub.h"
#include "gui/view.h"

namespace {

namespace fs = std::filesystem;

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Adds the project in a child process; returns the time its write was in place.
double addInChild(const fs::path& program, const fs::path& home, const fs::path& manifest) {
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        hub::Hub model(program, home);
        model.track(manifest, false);
        const double done = monotonicSeconds();
        (void)!::write(pipe[1], &done, sizeof done);
        ::_exit(0);
    }
    ::close(pipe[1]);
    double done = -1;
    (void)!::read(pipe[0], &done, sizeof done);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return done;
}

bool lists(const hub::View& view, const fs::path& manifest) {
    for (const hub::Project& project : view.projects) {
        if (project.file == manifest) return true;
    }
    return false;
}

}  // namespace

int main() {
    std::vector<double> latencies;
    {
        korvel::bench::HubViewSetup setup("korvel-hub-watch");
        if (!setup.ready) {
            std::fprintf(stderr, "Needs Xvfb.\n");
            return 1;
        }
        const fs::path& root = setup.root;
        hub::View& view = *setup.view;
        korvel::UiContext& ui = *setup.ui;
        korvel::Window& window = *setup.window;
        for (int round = 0; round < 20; ++round) {
            const fs::path folder = root / ("project" + std::to_string(round));
            fs::create_directories(folder);
            std::ofstream(folder / "Game.korvelproj") << "korvel-project 3\nname \"P" << round << "\"\n";
            const fs::path manifest = folder / "Game.korvelproj";
            // Writes land anywhere in the second the check waits.
            const double spacing = 0.3 + 0.05 * (round % 7);
            for (const double until = monotonicSeconds() + spacing; monotonicSeconds() < until;) {
                glfwWaitEventsTimeout(0.08);
                window.pumpEvents(false, false);
                view.update();
            }
            const double written = addInChild(root / "program", root / "hub", manifest);
            for (;;) {
                window.pumpEvents(false, false);
                view.update();
                if (view.dirty) {
                    view.dirty = false;
                    ui.beginFrame(1160, 738, 0, 0, false);
                    view.draw(1160, 738, 1.0f);
                    ui.buildMesh();
                    if (lists(view, manifest)) break;
                } else {
                    glfwWaitEventsTimeout(0.08);
                }
            }
            latencies.push_back(monotonicSeconds() - written);
        }
    }
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    std::printf("hub.json change to the first frame listing it, 20 writes: median %.3f s, longest %.3f s (runs:",
                sorted[sorted.size() / 2], sorted.back());
    for (double seconds : latencies) std::printf(" %.3f", seconds);
    std::printf(")\n");
    return 0;
}
