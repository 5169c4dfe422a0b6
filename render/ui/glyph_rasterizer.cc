/*
 * Fills glyph segments into the alpha channel of an image rectangle. Each pixel row is sampled
 * along eight horizontal lines; on each line the sorted crossings give the spans inside the
 * outline, and cover adds their exact horizontal lengths to the row's totals.
 */
#include "render/ui/glyph_rasterizer.h"

#include <algorithm>
#include <cmath>

namespace korvel {
namespace {

constexpr int kSampleRows = 8;

struct Crossing {
    float x;
    int winding;
};

// Adds the length of [left, right) that falls in each pixel.
void cover(std::vector<float>& coverage, float left, float right) {
    // The span 1.25..3.5 adds 0.75 to pixel 1, 1 to pixel 2 and 0.5 to pixel 3.
    const int first = static_cast<int>(std::floor(left));
    const int last = std::min(static_cast<int>(std::ceil(right)), static_cast<int>(coverage.size()));
    for (int k = std::max(first, 0); k < last; ++k) {
        coverage[static_cast<std::size_t>(k)] +=
            std::min(static_cast<float>(k + 1), right) - std::max(static_cast<float>(k), left);
    }
}

}  // namespace

void rasterizeGlyph(const std::vector<OutlineSegment>& segments, Image& image, int x, int y, int w, int h) {
    std::vector<float> coverage(static_cast<std::size_t>(w));
    std::vector<Crossing> crossings;
    for (int i = 0; i < h; ++i) {
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        for (int j = 0; j < kSampleRows; ++j) {
            const float sample = static_cast<float>(i) + (static_cast<float>(j) + 0.5f) / kSampleRows;
            crossings.clear();
            for (const OutlineSegment& s : segments) {
                // An end exactly on the line counts as not beyond it, so a vertex shared by two
                // segments isn't counted twice. Segments that pass have different y values, which
                // keeps the division below defined.
                if ((s.y0 > sample) == (s.y1 > sample)) continue;
                const float at = s.x0 + (sample - s.y0) / (s.y1 - s.y0) * (s.x1 - s.x0);
                // Crossings outside the tile are clamped to its edge, not dropped, because their
                // winding still counts for the pixels inside.
                crossings.push_back({std::clamp(at, 0.0f, static_cast<float>(w)), s.y1 > s.y0 ? 1 : -1});
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
                winding += crossings[k].winding;
                if (winding != 0) cover(coverage, crossings[k].x, crossings[k + 1].x);
            }
        }
        unsigned char* row = image.rgba.data() + (static_cast<std::size_t>(y + i) * image.width + x) * 4;
        for (int k = 0; k < w; ++k) {
            // Eight full lines give 8 * 31.875 = 255, and half coverage gives 128 after rounding.
            // Alpha is overwritten, and the colour bytes stay as they were.
            row[k * 4 + 3] = static_cast<unsigned char>(std::min(coverage[k] * 31.875f + 0.5f, 255.0f));
        }
    }
}

}  // namespace korvel
