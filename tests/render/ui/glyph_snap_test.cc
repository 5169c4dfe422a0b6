/*
 * Holds roundHalfAway and quarterPosition to the results of std::round and std::floor, down to the
 * sign of zero. Both tests feed floats to expectSameAsLibrary, one from a list of awkward values
 * and the other from a dense sweep around the points where rounding turns.
 */
#include "render/ui/glyph_snap.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korvel {
namespace {

// The reference the snapping must equal bit for bit.
QuarterPosition libraryQuarter(float x) {
    // Example: -0.3 * 4 = -1.2 rounds to -1, so the snapped position is -0.25. Its floor is -1 and
    // the rest is 0.75, so the result is base -1, quarter 3. The quarter therefore counts
    // rightwards from the base for negative positions too.
    const float snapped = std::round(x * 4) / 4;
    const float base = std::floor(snapped);
    return {base, static_cast<int>((snapped - base) * 4)};
}

void expectSameAsLibrary(float x) {
    SCOPED_TRACE(x);
    // Comparing bits tells -0.0 from 0.0, which == would accept as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(roundHalfAway(x)), std::bit_cast<std::uint32_t>(std::round(x)));
    // An infinite product would make the reference subtract infinity from infinity and convert the
    // resulting NaN to int, which is undefined.
    if (!std::isfinite(x * 4)) return;  // callers place no glyph there
    const QuarterPosition ours = quarterPosition(x);
    const QuarterPosition library = libraryQuarter(x);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ours.base), std::bit_cast<std::uint32_t>(library.base));
    EXPECT_EQ(ours.quarter, library.quarter);
}

TEST(GlyphSnapTest, EdgeValuesMatchTheLibrary) {
    // 0.49999997 is the float just below 0.5, and adding 0.5 to it in float arithmetic gives 1, so
    // a plain floor(x + 0.5) fails here. 8388607.5 is the last float with a half, as from 2^23 on
    // floats are whole numbers.
    const float cases[] = {0.0f,
                           -0.0f,
                           0.5f,
                           -0.5f,
                           0.49999997f,
                           -0.49999997f,
                           1.5f,
                           -1.5f,
                           2.5f,
                           -0.1f,
                           -0.125f,
                           -0.124f,
                           0.125f,
                           -0.3f,
                           -1.25f,
                           -1.375f,
                           8388607.5f,
                           -8388607.5f,
                           8388608.0f,
                           2097151.9f,
                           -2097152.1f,
                           16777217.0f,
                           1e30f,
                           -1e30f,
                           std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (const float x : cases) expectSameAsLibrary(x);
    // NaN is checked by kind and not by bits, because its bit pattern may differ between equally
    // valid results.
    EXPECT_TRUE(std::isnan(roundHalfAway(std::numeric_limits<float>::quiet_NaN())));
}

TEST(GlyphSnapTest, EveryEighthPixelAndItsNeighboursMatchTheLibrary) {
    // Halves of quarters are where rounding turns; the floats beside them catch an off-by-one.
    for (int eighth = -4000; eighth <= 4000; ++eighth) {
        // Eighths are exact in float, so the turning points are hit precisely. 0.375 * 4 = 1.5
        // rounds to 2, giving quarter 2, while the float just below gives quarter 1.
        const float x = static_cast<float>(eighth) / 8;
        expectSameAsLibrary(x);
        expectSameAsLibrary(std::nextafter(x, -1e9f));
        expectSameAsLibrary(std::nextafter(x, 1e9f));
    }
}

}  // namespace
}  // namespace korvel
