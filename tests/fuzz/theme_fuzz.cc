// No text crashes the theme reader, and every theme it accepts holds finite numbers within
// their ranges and opaque colours.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "render/ui/theme.h"

namespace {

// abort also stops builds that define NDEBUG, where an assert would vanish.
void check(bool holds) {
    if (!holds) std::abort();
}

// Both ends are allowed values. A NaN or an infinity fails.
void checkRange(float value, float minimum, float maximum) {
    check(std::isfinite(value) && value >= minimum && value <= maximum);
}

}  // namespace

// Only invalid_argument counts as a refusal. Any other exception leaves the function and ends the
// run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvel::Theme theme;
    try {
        theme = korvel::parseTheme(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    // The top byte is alpha, so 0xFF102030 passes and 0x80102030 does not. A colour added to Theme
    // has to be added to this list to be checked.
    for (std::uint32_t colour :
         {theme.paper, theme.ryx, theme.muted, theme.line, theme.grid, theme.accent, theme.signal, theme.on_accent}) {
        check(colour >> 24 == 0xFF);
    }
    check(!theme.name.empty());
    // These limits must stay at least as wide as those parseTheme enforces, or an accepted theme
    // aborts the run.
    checkRange(theme.heading, 8, 40);
    checkRange(theme.label, 7, 30);
    checkRange(theme.value, 7, 40);
    checkRange(theme.display, 16, 128);
    checkRange(theme.tracking, -0.5f, 4);
    checkRange(theme.stroke, 0.4f, 3);
    checkRange(theme.radius, 0, 40);
    checkRange(theme.dot_scale, 0.3f, 3);
    checkRange(theme.gain, 0.1f, 5);
    checkRange(theme.gap, 4, 100);
    checkRange(theme.inset, 0, 120);
    checkRange(theme.scale, 0.65f, 1.6f);
    checkRange(theme.weight, 1, 1000);
    checkRange(theme.emphasisWeight, 1, 1000);
    return 0;
}
