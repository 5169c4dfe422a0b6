#include "render/ui/glyph_snap.h"

#include <cmath>

namespace korvel {
namespace {

// Below this magnitude a float's integer part converts through int exactly.
constexpr float kExactInt = 8388608.0f;

}  // namespace

// The integer part converts exactly, and so does the rest; the sign keeps -0 for small negative
// values.
float roundHalfAway(float value) {
    if (!(std::fabs(value) < kExactInt)) return std::round(value);
    const float whole = static_cast<float>(static_cast<int>(value));
    const float rest = value - whole;
    // Compared as numbers, not branched on: the rest of a position is as good as random.
    const float rounded = whole + static_cast<float>(rest >= 0.5f) - static_cast<float>(rest <= -0.5f);
    return std::copysign(rounded, value);
}

QuarterPosition quarterPosition(float x) {
    const float quarters = roundHalfAway(x * 4);
    if (std::fabs(quarters) < kExactInt) {
        // An arithmetic shift floors; zero keeps the sign of the rounded value, as floor does.
        const int n = static_cast<int>(quarters);
        return {n == 0 ? quarters : static_cast<float>(n >> 2), n & 3};
    }
    const float snapped = quarters / 4;
    const float base = std::floor(snapped);
    return {base, static_cast<int>((snapped - base) * 4)};
}

}  // namespace korvel
