/*
 * Scales an RGBA picture to a fixed 480 x 270 thumbnail that fills the frame, cropping evenly
 * whatever overhangs. Sample positions are worked out once per axis by sampleIndices and turned
 * into byte offsets, so the pixel loop only adds offsets and averages.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "gui/view.h"

namespace hub {
namespace {

constexpr int kThumbWidth = 480;
constexpr int kThumbHeight = 270;
constexpr int kMostSamples = 4;

// The source index of every output position and sub-sample, in that order: the integer part of
// the sample's place in the source, clamped into it.
std::vector<std::size_t> sampleIndices(int outputs, int n, double s, int sourceSize) {
    std::vector<std::size_t> indices;
    indices.reserve(static_cast<std::size_t>(outputs * n));
    for (int out = 0; out < outputs; ++out) {
        for (int sub = 0; sub < n; ++sub) {
            // Positions are measured from the middle, which centres the crop. For 480 outputs, n =
            // 4, s = 4 and a source 1920 wide, the first place is (0 - 240 + 0.125) * 4 + 960 =
            // 0.5, so index 0; the next is 1.5, so index 1.
            const double place = (out - outputs / 2 + (sub + 0.5) / n) * s + sourceSize / 2.0;
            const auto whole = static_cast<std::int64_t>(place);
            indices.push_back(static_cast<std::size_t>(std::clamp<std::int64_t>(whole, 0, sourceSize - 1)));
        }
    }
    return indices;
}

}  // namespace

korvel::Image makeCoverThumbnail(const korvel::Image& source) {
    // The exact byte count matters: the offsets below are bounded by width and height alone and
    // are not checked against the buffer.
    if (source.width <= 0 || source.height <= 0 ||
        source.rgba.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 4) {
        throw std::invalid_argument("A cover thumbnail needs a picture with pixels.");
    }
    // The smaller ratio fills the frame. A 1000 x 1000 source gives min(3.70, 2.08) = 2.08, so the
    // full width is used and about 562 rows from the middle.
    const double s = std::min(source.height / static_cast<double>(kThumbHeight),
                              source.width / static_cast<double>(kThumbWidth));
    // A source smaller than the frame has s below 1 and takes one sample per pixel; a large one
    // stops at 4 x 4.
    const int n = std::clamp(static_cast<int>(std::ceil(s)), 1, kMostSamples);
    // Columns as byte offsets within a row, rows as byte offsets of their first pixel.
    std::vector<std::size_t> columns = sampleIndices(kThumbWidth, n, s, source.width);
    for (std::size_t& column : columns) column *= 4;
    std::vector<std::size_t> rows = sampleIndices(kThumbHeight, n, s, source.height);
    for (std::size_t& row : rows) row *= static_cast<std::size_t>(source.width) * 4;

    korvel::Image thumbnail;
    thumbnail.width = kThumbWidth;
    thumbnail.height = kThumbHeight;
    thumbnail.rgba.resize(static_cast<std::size_t>(kThumbWidth) * kThumbHeight * 4);
    const unsigned char* pixels = source.rgba.data();
    const auto count = static_cast<std::uint32_t>(n * n);
    unsigned char* out = thumbnail.rgba.data();
    for (int y = 0; y < kThumbHeight; ++y) {
        const std::size_t* rowOffsets = rows.data() + static_cast<std::size_t>(y * n);
        for (int x = 0; x < kThumbWidth; ++x) {
            const std::size_t* columnOffsets = columns.data() + static_cast<std::size_t>(x * n);
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < n; ++i) {
                const unsigned char* row = pixels + rowOffsets[i];
                for (int j = 0; j < n; ++j) {
                    const unsigned char* pixel = row + columnOffsets[j];
                    sum[0] += pixel[0];
                    sum[1] += pixel[1];
                    sum[2] += pixel[2];
                    sum[3] += pixel[3];
                }
            }
            // Alpha is averaged like the colours, without weighting them, and the fraction is
            // dropped: 1021 / 4 gives 255.
            for (int channel = 0; channel < 4; ++channel) *out++ = static_cast<unsigned char>(sum[channel] / count);
        }
    }
    return thumbnail;
}

}  // namespace hub
