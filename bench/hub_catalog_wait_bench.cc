// Whether the UI thread waits on a catalog: with the catalog server holding its reply 2 s,
// every frame (the View's update, its drawing to a finished mesh over the hidden window and
// the queued action) while the release list loads, and while a 200 MiB engine is installed
// from that catalog, with the longest frame and the median of each stretch. Starts a private
// Xvfb and the loopback HTTPS test server; run by hand: build/bench/hub_catalog_wait_bench.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine_package.h"
#include "bench/hub_frames.h"
#include "bench/hub_view_setup.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"
#include "tests/support/https_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Four 50 MiB bodies beside the engine's own files.
constexpr int kBodies = 4;
constexpr std::int64_t kBodyBytes = 50 << 20;

struct Stretch {
    std::vector<double> millis;
    double seconds = 0;
};

// Frames at the loop's pace until the condition holds, each timed from the update to the queued action.
template <typename Done>
Stretch framesUntil(korvel::bench::HubViewSetup& setup, Done done) {
    hub::View& view = *setup.view;
    korvel::UiContext& ui = *setup.ui;
    korvel::Window& window = *setup.window;
    constexpr float x = 600, y = 400;
    Stretch stretch;
    const auto begin = Clock::now();
    while (!done()) {
        window.setTestPointer(x, y, false);
        window.pumpEvents(false, false);
        const auto start = Clock::now();
        view.update();
        ui.beginFrame(korvel::bench::kHubWidth, korvel::bench::kHubHeight, x, y, false);
        view.draw(korvel::bench::kHubWidth, korvel::bench::kHubHeight, 1.0f);
        ui.buildMesh();
        view.runPending();
        stretch.millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    stretch.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return stretch;
}

void report(const char* what, Stretch stretch) {
    const std::size_t longestAt = static_cast<std::size_t>(
        std::max_element(stretch.millis.begin(), stretch.millis.end()) - stretch.millis.begin());
    std::sort(stretch.millis.begin(), stretch.millis.end());
    const std::size_t over = static_cast<std::size_t>(
        std::count_if(stretch.millis.begin(), stretch.millis.end(), [](double millis) { return millis >= 16.0; }));
    std::printf("%s: %zu frames in %.2f s, median %.3f ms, longest %.3f ms (frame %zu), %zu at 16 ms or more\n",
                what, stretch.millis.size(), stretch.seconds, stretch.millis[stretch.millis.size() / 2],
                stretch.millis.back(), longestAt + 1, over);
}

}  // namespace

int main() {
    korvel::bench::HubViewSetup setup("korvel-hub-catalog-wait");
    if (!setup.ready) {
        std::fprintf(stderr, "Needs Xvfb.\n");
        return 1;
    }

    const korvel::testing::TestCertificates certificates = korvel::testing::makeCertificates(setup.root / "tls");
    ::setenv("SSL_CERT_FILE", certificates.ca.c_str(), 1);
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    korvel::testing::HttpsServer server(setup.root / "server", certificates, {{"/catalog.json", "pause-ms=2000"}});
    korvel::Json::Array files;
    for (int i = 0; i < kBodies; ++i) {
        files.push_back(korvel::Json{{"path", "data/blob" + std::to_string(i)}, {"size", kBodyBytes}, {"seed", i + 1}});
    }
    const hub::Release release = korvel::bench::buildPackageOf(server.root(), std::move(files));

    hub::View& view = *setup.view;
    setup.model->setFeed(server.url("/catalog.json"));
    view.reload();
    view.setPage(1);
    view.browseReleases(false);
    const Stretch listing =
        framesUntil(setup, [&] { return view.releasesRequested && !view.releasesTask.valid(); });
    if (view.releases.empty()) {
        std::fprintf(stderr, "The release list did not load: %s\n", view.releasesError.c_str());
        return 1;
    }

    view.install(release.version, false, nullptr);
    const Stretch installing =
        framesUntil(setup, [&] { return !view.workTask.valid() && view.busyLabel.empty(); });
    const bool installed = std::any_of(view.installs.begin(), view.installs.end(), [&](const hub::Runtime& install) {
        return install.version == release.version && install.ready;
    });
    if (!installed) {
        std::fprintf(stderr, "The install did not finish: %s\n", view.status.c_str());
        return 1;
    }

    report("release list held 2 s by the catalog server", listing);
    report("install of a 200 MiB engine (its catalog read held 2 s)", installing);
    return 0;
}
