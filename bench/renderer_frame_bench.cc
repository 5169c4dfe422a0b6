// A whole UI frame of the Projects-page-like scene at 1160 x 738 on lavapipe, off screen, through
// korvel::Renderer (mesh upload, the pass, submission and the wait for it) beside the raw Vulkan
// floor of the same draw, one renderer frame and one floor frame a round; also
// the calling thread's CPU time of a renderer frame with the wait for the GPU left out.
//
// The renderer waits for a frame at the start of the next GPU operation, so each renderer round
// ends with a one-texel texture update, whose own cost (measured idle in the same round) is
// taken off: renderer frame = frame + update after it - idle update.
//
// renderer_frame_bench [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/clocks.h"
#include "bench/lavapipe_driver.h"
#include "bench/spread.h"
#include "bench/ui_frame_floor.h"
#include "render/renderer/renderer.h"
#include "render/ryx/painter.h"
#include "render/ui/ui_context.h"
#include "tests/render/support/projects_scene.h"

namespace {

using korvel::bench::threadCpuMs;
using korvel::bench::wallMs;

constexpr int kWidth = 1160;
constexpr int kHeight = 738;

// The median, the middle half (25th to 75th percentile) and the whole range.
void report(const char* what, std::vector<double> values, const char* unit = "ms") {
    const korvel::bench::Spread s = korvel::bench::spreadOf(values);
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[static_cast<std::size_t>(q * double(values.size() - 1))]; };
    std::printf("%-40s median %7.3f %s  (middle half %.3f to %.3f, range %.3f to %.3f)\n", what, s.median, unit,
                at(0.25), at(0.75), s.low, s.high);
}

// The largest difference of any channel between two pictures of the same size, or 256 when the sizes differ.
int largestDifference(const korvel::Image& a, const korvel::Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) largest = std::max(largest, std::abs(int(a.rgba[i]) - b.rgba[i]));
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (!korvel::bench::useLavapipe()) {
        std::fprintf(stderr, "lavapipe is not installed\n");
        return 1;
    }
    const std::filesystem::path assets = std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets";
    korvel::UiContext context({KORVEL_TEST_DATA_DIR "/fonts/DejaVuSans.ttf", {}, {}, 400, 600});
    ryx::Painter painter(context.calyvane());
    korvel::testing::drawProjectsScene(context, painter, korvel::testing::projectsSceneTexts(), kWidth, kHeight);
    const korvel::UiMesh mesh = context.buildMesh();

    korvel::Renderer renderer(nullptr, assets, false, 1);
    const int32_t atlas = renderer.createTexture(context.atlasImage(), false);
    const korvel::Image texel{1, 1, {1, 2, 3, 4}};
    const int32_t probe = renderer.createTexture(texel, false);
    const korvel::AtlasRect oneTexel{0, 0, 1, 1};
    korvel::bench::UiFrameFloor floor(assets, context.atlasImage(), kWidth, kHeight);

    // Both draw the same picture: the renderer's screenshot against the floor's image.
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / "renderer_frame_bench.png";
    renderer.frame(kWidth, kHeight, &mesh, atlas, shot);
    floor.frame(mesh);
    const int difference = largestDifference(korvel::loadImage(shot), floor.lastFrame());
    std::filesystem::remove(shot);

    for (int i = 0; i < 5; ++i) {
        renderer.frame(kWidth, kHeight, &mesh, atlas, {});
        floor.frame(mesh);
    }
    renderer.updateTexture(probe, texel, false, &oneTexel, 1);

    const std::string loadBefore = korvel::bench::loadAverage();
    std::vector<double> rendererMs, rendererCpuMs, rawMs, idleProbeMs, floorMs, floorCpuMs, ratio;
    // Which of the two goes first swaps every round, so that neither always meets the mesh warm in cache.
    const auto rendererFrame = [&] {
        const double start = wallMs();
        const double cpu = threadCpuMs();
        renderer.frame(kWidth, kHeight, &mesh, atlas, {});
        rendererCpuMs.push_back(threadCpuMs() - cpu);
        renderer.updateTexture(probe, texel, false, &oneTexel, 1);
        rawMs.push_back(wallMs() - start);
        const double idle = wallMs();
        renderer.updateTexture(probe, texel, false, &oneTexel, 1);
        idleProbeMs.push_back(wallMs() - idle);
        rendererMs.push_back(rawMs.back() - idleProbeMs.back());
    };
    const auto floorFrame = [&] {
        const double start = wallMs();
        const double cpu = threadCpuMs();
        floor.frame(mesh);
        floorCpuMs.push_back(threadCpuMs() - cpu);
        floorMs.push_back(wallMs() - start);
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            rendererFrame();
            floorFrame();
        } else {
            floorFrame();
            rendererFrame();
        }
        ratio.push_back(rendererMs.back() / floorMs.back());
    }
    std::printf("load before: %s\nload after:  %s\n", loadBefore.c_str(), korvel::bench::loadAverage().c_str());
    std::printf("scene: %zu vertices, %zu indices; %d rounds; picture difference to the floor %d\n",
                mesh.vertices.size(), mesh.indices.size(), rounds, difference);
    report("renderer frame (frame + wait)", rendererMs);
    report("  frame + one-texel update", rawMs);
    report("  one-texel update, idle", idleProbeMs);
    report("floor frame (raw Vulkan)", floorMs);
    report("renderer / floor, per round", ratio, "x ");
    report("renderer frame, calling thread CPU", rendererCpuMs);
    report("floor frame, calling thread CPU", floorCpuMs);
    return 0;
}
