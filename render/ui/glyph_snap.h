// Snapping glyph pens to the pixel grid: rounding half away from zero and quarter-pixel positions,
// exactly as std::round and std::floor give them but without their library calls.
#pragma once

namespace korvel {

// std::round of a float, bit for bit (the sign of zero included).
float roundHalfAway(float value);

// A pen rounded to a quarter pixel: floor of it and the quarter (0 to 3) past that.
struct QuarterPosition {
    float base;
    int quarter;
};
QuarterPosition quarterPosition(float x);

}  // namespace korvel
