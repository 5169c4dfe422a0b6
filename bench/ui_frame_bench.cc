// One frame of a Projects-page-like scene (1,000 text items of 20 to 40 characters in three
// sizes, boxes and clip groups) from the UI context's frame begin to the finished mesh with a
// warm atlas, beside the HarfBuzz floor of the same text (hb_shape plus the glyph extents),
// interleaved round by round; and shaping throughput through the UI context against the floor.
// Heap allocations per frame are counted with replaced allocation functions.
#include <hb.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "render/ryx/painter.h"
#include "render/ui/ui_context.h"
#include "tests/render/support/projects_scene.h"

namespace {

using Clock = std::chrono::steady_clock;
using korvel::testing::kProjectsSceneSizes;

// The time of the last frame's buildMesh, to tell the mesh from the drawing calls.
double lastMeshMillis = 0;

std::size_t frame(korvel::UiContext& context, ryx::Painter& painter, const std::vector<std::string>& texts) {
    korvel::testing::drawProjectsScene(context, painter, texts);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t vertices = context.buildMesh().vertices.size();
    lastMeshMillis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return vertices;
}

struct FloorFonts {
    hb_font_t* fonts[3];
    hb_buffer_t* buffer;
};

// hb_shape plus the glyph extents of every glyph, for the same texts at the same sizes.
unsigned floor(FloorFonts& floor, const std::vector<std::string>& texts) {
    unsigned glyphs = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        hb_font_t* font = floor.fonts[i % 3];
        hb_buffer_reset(floor.buffer);
        hb_buffer_add_utf8(floor.buffer, texts[i].data(), static_cast<int>(texts[i].size()), 0,
                           static_cast<int>(texts[i].size()));
        hb_buffer_guess_segment_properties(floor.buffer);
        hb_shape(font, floor.buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(floor.buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            hb_glyph_extents_t extents;
            hb_font_get_glyph_extents(font, infos[g].codepoint, &extents);
        }
        glyphs += count;
    }
    return glyphs;
}

// Measuring every text through Calyvane runs the UI context's shaping callback.
void measureAll(korvel::UiContext& context, const std::vector<std::string>& texts) {
    context.beginFrame(1920, 1080, 0, 0, false);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        CalyvaneTextDesc desc{};
        desc.utf8 = texts[i].data();
        desc.length = texts[i].size();
        desc.fontKey = korvel::uiFontKey(kProjectsSceneSizes[i % 3], 0);
        float size[2];
        calyvaneMeasureText(context.calyvane(), &desc, size);
    }
    context.buildMesh();
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Summary {
    double median, low, high;  // median and the 10th and 90th percentiles
};

Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
    };
    return {at(0.5), at(0.1), at(0.9)};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string font = argc > 1 && *argv[1] != 0 ? argv[1] : KORVEL_TEST_DATA_DIR "/fonts/DejaVuSans.ttf";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::vector<std::string> texts = korvel::testing::projectsSceneTexts();
    korvel::UiContext context({font, {}, {}, 400, 600});
    ryx::Painter painter(context.calyvane());
    FloorFonts floorFonts{};
    for (int i = 0; i < 3; ++i) {
        floorFonts.fonts[i] = korvel::loadUiFont(font).release();
        hb_font_set_scale(floorFonts.fonts[i], static_cast<int>(kProjectsSceneSizes[i] * 64),
                          static_cast<int>(kProjectsSceneSizes[i] * 64));
    }
    floorFonts.buffer = hb_buffer_create();
    frame(context, painter, texts);  // warms the atlas
    floor(floorFonts, texts);
    std::vector<double> frames, floors, measures, meshes;
    long frameAllocations = 0;
    unsigned glyphs = 0;
    for (int round = 0; round < rounds; ++round) {
        const long before = allocations.load();
        auto start = Clock::now();
        frame(context, painter, texts);
        const Clock::duration took = Clock::now() - start;
        frameAllocations = std::max(frameAllocations, allocations.load() - before);
        frames.push_back(millis(took));
        meshes.push_back(lastMeshMillis);
        start = Clock::now();
        glyphs = floor(floorFonts, texts);
        floors.push_back(millis(Clock::now() - start));
        start = Clock::now();
        measureAll(context, texts);
        measures.push_back(millis(Clock::now() - start));
    }
    const Summary f = summarise(frames);
    const Summary h = summarise(floors);
    const Summary m = summarise(measures);
    const Summary b = summarise(meshes);
    std::vector<double> above;
    for (std::size_t i = 0; i < frames.size(); ++i) above.push_back(frames[i] - floors[i]);
    const Summary a = summarise(above);
    std::printf("frame to mesh        median %.3f ms  (p10 %.3f, p90 %.3f)\n", f.median, f.low, f.high);
    std::printf("HarfBuzz floor       median %.3f ms  (p10 %.3f, p90 %.3f)\n", h.median, h.low, h.high);
    std::printf("above the floor      median %.3f ms  (p10 %.3f, p90 %.3f)\n", a.median, a.low, a.high);
    std::printf("  of which buildMesh median %.3f ms  (p10 %.3f, p90 %.3f)\n", b.median, b.low, b.high);
    std::printf("heap allocations per frame after the first: at most %ld\n", frameAllocations);
    std::printf("shaping through the context  %.1f M glyphs/s; floor %.1f M glyphs/s (%u glyphs a pass)\n",
                glyphs / m.median / 1000, glyphs / h.median / 1000, glyphs);
    for (hb_font_t* f : floorFonts.fonts) hb_font_destroy(f);
    hb_buffer_destroy(floorFonts.buffer);
    return 0;
}
