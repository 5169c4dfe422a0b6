// The renderer on lavapipe: an atlas update of one new glyph beside a whole-atlas copy, and the
// calling thread's CPU time of an off-screen 1160 x 738 frame, in interleaved rounds.
#include <glob.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/spread.h"
#include "render/renderer.h"
#include "render/text/ui_mesh.h"

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void report(const char* what, const std::vector<double>& values) {
    const korvel::bench::Spread s = korvel::bench::spreadOf(values);
    std::printf("%-34s median %8.3f ms  (low %.3f, high %.3f)\n", what, s.median, s.low, s.high);
}

}  // namespace

int main() {
    glob_t found{};
    if (::glob("/usr/share/vulkan/icd.d/lvp_icd*.json", 0, nullptr, &found) != 0 || found.gl_pathc == 0) {
        std::fprintf(stderr, "lavapipe is not installed\n");
        return 1;
    }
    ::setenv("VK_ICD_FILENAMES", found.gl_pathv[0], 1);
    ::globfree(&found);
    korvel::Renderer renderer(nullptr, std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets", false, 1);
    constexpr int atlasSide = 1024;
    korvel::Image atlas{atlasSide, atlasSide, std::vector<unsigned char>(atlasSide * atlasSide * 4, 0)};
    const int32_t index = renderer.createTexture(atlas, false);
    const korvel::TextureRect glyph{100, 200, 16, 20};
    const korvel::TextureRect whole{0, 0, atlasSide, atlasSide};
    const korvel::UiMesh empty;

    constexpr int rounds = 60;
    std::vector<double> glyphMs, wholeMs, frameCpuMs, frameWallMs;
    for (int round = 0; round < rounds; ++round) {
        atlas.rgba[(glyph.y * atlasSide + glyph.x) * 4] = static_cast<unsigned char>(round);
        double start = wallMs();
        renderer.updateTexture(index, atlas, false, &glyph, 1);
        glyphMs.push_back(wallMs() - start);
        start = wallMs();
        renderer.updateTexture(index, atlas, false, &whole, 1);
        wholeMs.push_back(wallMs() - start);
        const double cpu = threadCpuMs();
        start = wallMs();
        renderer.frame(1160, 738, &empty, index, {});
        frameCpuMs.push_back(threadCpuMs() - cpu);
        frameWallMs.push_back(wallMs() - start);
    }
    std::printf("load: %s\n", korvel::bench::loadAverage().c_str());
    std::printf("staging bytes: one glyph %d, whole atlas %d\n", glyph.width * glyph.height * 4,
                whole.width * whole.height * 4);
    report("update of one 16x20 glyph", glyphMs);
    report("update of the whole 1024x1024 atlas", wholeMs);
    report("empty 1160x738 frame, thread CPU", frameCpuMs);
    report("empty 1160x738 frame, wall", frameWallMs);
    return 0;
}
