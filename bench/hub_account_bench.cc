// The hub's Cloud account with 1,000 Cloud projects: (1) every frame (the View's update and
// draw to a finished mesh) while a refresh runs against the fake Cloud server holding each reply
// 2 s, and while a Save transfer waits on it, the longest of them and the ones that take the
// results; (2) taking a fetched profile
// (pollAccount, which relinks it against 1,000 local projects) on one core, with its parts timed
// in the same interleaved rounds. Needs an X display (a private Xvfb is started); run by hand:
// build/bench/hub_account_bench.
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/hub_frames.h"
#include "bench/hub_view_setup.h"
#include "bench/spread.h"
#include "cloud/cloud_projects.h"
#include "cloud/endpoint.h"
#include "core/json.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"
#include "tests/support/fake_cloud.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCount = 1000;
constexpr const char* kToken = "session.0.ada";

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string cloudId(int i) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    return id;
}

// The server's state: the default account signed in, owning or sharing 1,000 projects.
korvel::Json cloudState() {
    korvel::Json::Array projects;
    for (int i = 0; i < kCount; ++i) {
        const char* role = i % 3 == 0 ? "viewer" : i % 3 == 1 ? "editor" : "owner";
        projects.push_back(korvel::Json{{"id", cloudId(i)},
                                        {"name", "Cloud game " + std::to_string(i)},
                                        {"role", role},
                                        {"revision", static_cast<std::int64_t>(4 + i % 9)},
                                        {"published", static_cast<std::int64_t>(3)}});
    }
    return korvel::Json{{"tokens", korvel::Json{{kToken, "ada"}}}, {"projects", korvel::Json(std::move(projects))}};
}

// 1,000 local projects as a user's list holds them; every fourth a working copy of one of the
// Cloud projects above on `server`.
std::vector<hub::Project> localProjects(const std::string& server) {
    std::vector<hub::Project> projects;
    for (int i = 0; i < kCount; ++i) {
        hub::Project project;
        project.name = "Project " + std::to_string((i * 7919) % kCount);
        project.file =
            std::filesystem::path("/home/user/Korvel Projects") / ("game-" + std::to_string(i)) / "Game.korvelproj";
        project.exists = true;
        project.modified = 1700000000 + (i * 104729) % 5000000;
        project.version = "1.4.0";
        if (i % 4 == 0) {
            project.endpoint = server;
            project.cloudId = cloudId(i);
            project.role = i % 3 == 0 ? "Published" : "Draft";
            project.revision = 3;
        }
        projects.push_back(std::move(project));
    }
    return projects;
}

// The profile a refresh of that state brings back.
hub::Profile fetchedProfile(const std::string& server) {
    hub::Profile profile;
    profile.email = "ada@example.com";
    profile.displayName = "Ada";
    profile.username = "ada";
    profile.server = server;
    for (int i = 0; i < kCount; ++i) {
        hub::CloudProject project;
        project.name = "Cloud game " + std::to_string(i);
        project.role = i % 3 == 0 ? "viewer" : i % 3 == 1 ? "editor" : "owner";
        project.revision = 4 + i % 9;
        project.published = 3;
        profile.projects.emplace(cloudId(i), std::move(project));
    }
    return profile;
}

struct FrameRun {
    std::vector<double> millis;
    double takingMillis = 0;  // the frame whose update took the background result
    std::string shownStatus;  // the last status text seen, which expires meanwhile
};

// Whether a refresh or a job still runs in the background.
bool backgroundRuns(const hub::View& view) { return view.accountTask.valid() || view.workTask.valid(); }

// Frames at about 60 a second, the first starting the background work as a click would, until
// 30 frames after it all ended.
FrameRun framesDuring(hub::View& view, korvel::UiContext& ui, korvel::Window& window,
                      const std::function<void()>& begin) {
    FrameRun run;
    int after = 0;
    const float x = 400, y = 200;
    while (after < 30) {
        const bool running = backgroundRuns(view);
        window.setTestPointer(x, y, false);
        window.pumpEvents(false, false);
        const auto start = Clock::now();
        view.update();
        if (run.millis.empty()) begin();
        ui.beginFrame(korvel::bench::kHubWidth, korvel::bench::kHubHeight, x, y, false);
        view.draw(korvel::bench::kHubWidth, korvel::bench::kHubHeight, 1.0f);
        ui.buildMesh();
        const double millis = millisSince(start);
        run.millis.push_back(millis);
        if (running && !backgroundRuns(view)) run.takingMillis = millis;
        if (!backgroundRuns(view)) ++after;
        if (!view.status.empty()) run.shownStatus = view.status;
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    }
    return run;
}

void report(const char* what, const FrameRun& run, double seconds) {
    const korvel::bench::Spread frames = korvel::bench::spreadOf(run.millis);
    std::printf(
        "%s (%zu frames over %.1f s): longest %.3f ms, median %.3f ms; the frame starting it %.3f ms, "
        "the last one taking a result %.3f ms\n",
        what, run.millis.size(), seconds, frames.high, frames.median, run.millis.front(), run.takingMillis);
}

void pinToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

// (1): false when the refresh did not bring the Cloud projects.
bool refreshFrames(korvel::bench::HubViewSetup& setup) {
    hub::View& view = *setup.view;
    const korvel::testing::FakeCloud cloud(
        setup.root / "cloud", nullptr, {{"GET /api/v1/auth/me", "delay=2000"}, {"GET /api/v1/projects", "delay=2000"}},
        cloudState());
    ::setenv("KORVEL_CLOUD_URL", cloud.origin().c_str(), 1);
    ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    view.reload();
    view.projects = localProjects(view.server);
    korvel::bench::measureFrames(view, *setup.ui, *setup.window, 400, 200, 3);  // a warm atlas
    auto started = Clock::now();
    const FrameRun refresh = framesDuring(view, *setup.ui, *setup.window, [&view] { view.checkAccount(); });
    const double refreshSeconds = millisSince(started) / 1000;
    if (view.profile.projects.size() != kCount) {
        std::fprintf(stderr, "The refresh did not bring the 1,000 Cloud projects: %s\n", view.status.c_str());
        return false;
    }
    report("frames during a refresh of 1000 Cloud projects, each reply held 2 s", refresh, refreshSeconds);

    // The Save's own work runs in the engine it starts; here the job waits on a held Cloud reply
    // instead, and its ending refreshes the account again as a Save's does.
    started = Clock::now();
    const FrameRun save = framesDuring(view, *setup.ui, *setup.window, [&view, origin = cloud.origin()] {
        hub::transfer(
            view, "Saving to Cloud", "Saved",
            [origin](hub::Hub&) {
                hub::Project saved;
                saved.name = "Cloud game 1";
                saved.revision = static_cast<std::int64_t>(hub::listCloudProjects(origin).asArray().size()) + 12;
                return saved;
            },
            hub::Transfer::Save);
    });
    const double saveSeconds = millisSince(started) / 1000;
    ::unsetenv("KORVEL_CLOUD_TOKEN");
    if (save.shownStatus != "Cloud game 1  ·  Saved r1012") {
        std::fprintf(stderr, "The Save transfer did not end as saved: %s\n", save.shownStatus.c_str());
        return false;
    }
    report("frames during a Save transfer and the refresh after it, each reply held 2 s", save, saveSeconds);
    return true;
}

// (2): the View takes a profile fetched from the server in force; no request is made here.
// False when the take linked another list or the server in force moved.
bool takeProfile(hub::View& view) {
    ::setenv("KORVEL_CLOUD_URL", "http://127.0.0.1:9", 1);
    view.reload();
    pinToOneCore();
    // A refresh of the signed-in account: the View holds the last profile and the list it linked.
    const hub::Profile fetched = fetchedProfile(view.server);
    view.profile = fetched;
    view.projects = localProjects(view.server);
    hub::relinkProjects(view.profile, view.projects);
    const std::vector<hub::Project> settled = view.projects;
    std::vector<double> polls, relinks, servers;
    for (int round = 0; round < 41; ++round) {
        view.profile = fetched;
        view.projects = settled;
        std::promise<hub::Profile> result;
        result.set_value(fetched);
        view.accountTask = result.get_future();
        auto start = Clock::now();
        view.pollAccount();
        polls.push_back(millisSince(start));
        if (view.projects.size() != settled.size()) return false;

        view.projects = settled;
        start = Clock::now();
        hub::relinkProjects(view.profile, view.projects);
        relinks.push_back(millisSince(start));

        start = Clock::now();
        const std::string inForce = korvel::cloud::serverUrl();
        servers.push_back(millisSince(start));
        if (inForce != view.server) return false;
    }
    const korvel::bench::Spread poll = korvel::bench::spreadOf(polls);
    std::printf(
        "taking a profile of %d Cloud projects against %d local ones on one core (%zu listed after): "
        "median %.3f ms (%.3f to %.3f)\n",
        kCount, kCount, settled.size(), poll.median, poll.low, poll.high);
    std::printf("  of which relinkProjects: median %.3f ms; reading the server in force: median %.3f ms\n",
                korvel::bench::spreadOf(relinks).median, korvel::bench::spreadOf(servers).median);
    std::printf("load: %s\n", korvel::bench::loadAverage().c_str());
    return true;
}

}  // namespace

int main() {
    korvel::bench::HubViewSetup setup("korvel-hub-account");
    if (!setup.ready) {
        std::fprintf(stderr, "Needs Xvfb.\n");
        return 1;
    }
    if (!refreshFrames(setup)) return 1;
    if (!takeProfile(*setup.view)) {
        std::fprintf(stderr, "Taking the profile linked another list or the server in force moved.\n");
        return 1;
    }
    return 0;
}
