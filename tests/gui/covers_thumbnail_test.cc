// The cover thumbnail sampler against a plain reading of its rule, over synthetic gradients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "gui/view.h"

namespace hub {
namespace {

// Each channel a different function of the place, so that a swapped axis, a shifted sample or
// a wrong mean shows.
korvel::Image gradient(int width, int height) {
    korvel::Image image{width, height, {}};
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Red runs from 0 to 255 across and green from 0 to 255 down. The max keeps a picture
            // one pixel wide or high from dividing by zero.
            pixel[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
            pixel[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
            pixel[2] = static_cast<unsigned char>((x * 7 + y * 13) % 256);
            // Stays between 159 and 255, as the remainder is at most 96.
            pixel[3] = static_cast<unsigned char>(255 - (x + y) % 97);
        }
    }
    return image;
}

// The rule as written, one output channel at a time.
int referenceChannel(const korvel::Image& source, int x, int y, int channel) {
    // Source pixels per thumbnail pixel. The smaller ratio makes the thumbnail filled and the
    // longer side cropped: 3000 x 500 gives min(1.85, 6.25) = 1.85, so about 889 of the 3000
    // columns are used.
    const double s = std::min(source.height / 270.0, source.width / 480.0);
    const int n = std::clamp(static_cast<int>(std::ceil(s)), 1, 4);
    long sum = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Samples sit at the middles of an n x n grid in the output pixel, with both pictures'
            // centres aligned. For 1920 x 1080, s and n are 4, and x = 0 samples columns 0.5, 1.5,
            // 2.5 and 3.5, read as 0 to 3.
            const double column = (x - 240 + (j + 0.5) / n) * s + source.width / 2.0;
            const double row = (y - 135 + (i + 0.5) / n) * s + source.height / 2.0;
            const long c = std::clamp(static_cast<long>(column), 0L, static_cast<long>(source.width - 1));
            const long r = std::clamp(static_cast<long>(row), 0L, static_cast<long>(source.height - 1));
            sum += source.rgba[(static_cast<std::size_t>(r) * source.width + c) * 4 + channel];
        }
    }
    // The mean is cut down, not rounded, and the thumbnail must match it exactly.
    return static_cast<int>(sum / (n * n));
}

struct SourceCase {
    int width, height;
    const char* why;
};

TEST(CoverThumbnail, EveryPixelFollowsTheSamplingRule) {
    const SourceCase cases[] = {
        {1920, 1080, "4 x 4 samples"},     {480, 270, "one sample, the picture itself"},
        {1000, 1000, "cropped top and bottom"}, {3000, 500, "cropped left and right"},
        {3840, 2160, "more than 4 x 4 wanted, 4 x 4 taken"}, {700, 400, "2 x 2 samples, fractional scale"},
        {100, 50, "smaller than the thumbnail"},
    };
    for (const SourceCase& source : cases) {
        SCOPED_TRACE(source.why);
        const korvel::Image image = gradient(source.width, source.height);
        const korvel::Image thumbnail = makeCoverThumbnail(image);
        // The size is asserted first, since the loops below index the pixels by it.
        ASSERT_EQ(thumbnail.width, 480);
        ASSERT_EQ(thumbnail.height, 270);
        ASSERT_EQ(thumbnail.rgba.size(), 480u * 270u * 4u);
        int mismatches = 0;
        for (int y = 0; y < 270; ++y) {
            for (int x = 0; x < 480; ++x) {
                for (int channel = 0; channel < 4; ++channel) {
                    const int got = thumbnail.rgba[(static_cast<std::size_t>(y) * 480 + x) * 4 + channel];
                    // Every mismatch is counted, but only the first three are reported, so a wrong
                    // sampler does not flood the output with up to 518400 failures.
                    if (got != referenceChannel(image, x, y, channel) && ++mismatches <= 3) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << channel << " is " << got;
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(CoverThumbnail, SameSizeIsCopiedAndSquareIsCutEquallyTopAndBottom) {
    const korvel::Image same = gradient(480, 270);
    // Here s and n are 1, so each output pixel has one sample, in the middle of the source pixel
    // at the same place.
    EXPECT_EQ(makeCoverThumbnail(same).rgba, same.rgba);

    // 1000 x 1000 at s = 1000 / 480: the rows kept run from about 219 to 781.
    const korvel::Image square = gradient(1000, 1000);
    const korvel::Image thumbnail = makeCoverThumbnail(square);
    // Green depends on the row alone, so the first column is enough to tell which source row was
    // read.
    const auto greenAt = [&](int y) { return static_cast<int>(thumbnail.rgba[(static_cast<std::size_t>(y) * 480) * 4 + 1]); };
    EXPECT_NEAR(greenAt(0), 219 * 255 / 999, 2);
    EXPECT_NEAR(greenAt(269), 780 * 255 / 999, 2);
    // Equal cuts put the first and last rows equally far from the middle, so their greens add up
    // to about 255: here 55 + 199 = 254.
    EXPECT_NEAR(greenAt(0) + greenAt(269), 255, 2);
}

// The second picture claims 4 x 4 pixels but holds no bytes, so a check of the dimensions alone
// would let it through.
TEST(CoverThumbnail, PictureWithoutPixelsIsRefused) {
    EXPECT_THROW(makeCoverThumbnail(korvel::Image{}), std::invalid_argument);
    EXPECT_THROW(makeCoverThumbnail(korvel::Image{4, 4, {}}), std::invalid_argument);
}

}  // namespace
}  // namespace hub
