// The renderer on lavapipe: an atlas update of one new glyph beside a whole-atlas copy, and the
// calling thread's CPU time of an off-screen 1160 x 738 frame, in interleaved rounds.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/clocks.h"
#include "bench/lavapipe_driver.h"
#include "bench/spread.h"
#include "render/renderer/renderer.h"
#include "render/ui/ui_mesh.h"

namespace {

using korvel::bench::threadCpuMs;
using korvel::bench::wallMs;

void report(const char* what, const std::vector<double>& values) {
    const korvel::bench::Spread s = korvel::bench::spreadOf(values);
    std::printf("%-34s median %8.3f ms  (low %.3f, high %.3f)\n", what, s.median, s.low, s.high);
}

}  // namespace

int main() {
    // This has to run before the Renderer is built, because the Vulkan loader reads its driver
    // setting from the environment when an instance is created.
    if (!korvel::bench::useLavapipe()) {
        std::fprintf(stderr, "lavapipe is not installed\n");
        return 1;
    }
    korvel::Renderer renderer(nullptr, std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets", false, 1);
    constexpr int atlasSide = 1024;
    korvel::Image atlas{atlasSide, atlasSide, std::vector<unsigned char>(atlasSide * atlasSide * 4, 0)};
    const int32_t index = renderer.createTexture(atlas, false);
    const korvel::AtlasRect glyph{100, 200, 16, 20};
    const korvel::AtlasRect whole{0, 0, atlasSide, atlasSide};
    const korvel::UiMesh empty;

    constexpr int rounds = 60;
    std::vector<double> glyphMs, wholeMs, frameCpuMs, frameWallMs;
    // Every round times all three operations once, so a change in machine load during the run
    // spreads over them instead of falling on one.
    for (int round = 0; round < rounds; ++round) {
        // The glyph's first pixel starts at byte (200 * 1024 + 100) * 4 = 819600. Its first
        // channel takes the round number, so the atlas differs from the round before.
        atlas.rgba[(glyph.y * atlasSide + glyph.x) * 4] = static_cast<unsigned char>(round);
        double start = wallMs();
        // Both updates are handed the same full atlas image; only the rectangle differs.
        renderer.updateTexture(index, atlas, false, &glyph, 1);
        glyphMs.push_back(wallMs() - start);
        start = wallMs();
        renderer.updateTexture(index, atlas, false, &whole, 1);
        wholeMs.push_back(wallMs() - start);
        // This clock counts the calling thread alone, so work on lavapipe's own threads stays out
        // of frameCpuMs.
        const double cpu = threadCpuMs();
        start = wallMs();
        renderer.frame(1160, 738, &empty, index, {});
        frameCpuMs.push_back(threadCpuMs() - cpu);
        frameWallMs.push_back(wallMs() - start);
    }
    std::printf("load: %s\n", korvel::bench::loadAverage().c_str());
    // Worked out from the rectangles, not measured: 16 * 20 * 4 = 1280 bytes against 1024 * 1024 *
    // 4 = 4194304.
    std::printf("staging bytes: one glyph %d, whole atlas %d\n", glyph.width * glyph.height * 4,
                whole.width * whole.height * 4);
    report("update of one 16x20 glyph", glyphMs);
    report("update of the whole 1024x1024 atlas", wholeMs);
    report("empty 1160x738 frame, thread CPU", frameCpuMs);
    report("empty 1160x738 frame, wall", frameWallMs);
    return 0;
}
