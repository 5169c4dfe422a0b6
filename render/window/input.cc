/*
 * Helpers for window input that need no window: they test a collected interval for content, filter
 * typed characters and scale cursor positions.
 */
#include "render/window/input.h"

#include <algorithm>

#include "platform/utf8.h"

namespace korvel {

bool anyInput(const WindowInput& input) {
    // Takes the flag arrays of either length, keys or buttons.
    const auto down = [](const auto& flags) { return std::find(flags.begin(), flags.end(), true) != flags.end(); };
    return down(input.pressed) || down(input.repeated) || down(input.chorded) || down(input.mouse) || input.scroll != 0.0f ||
           !input.text.empty() || !input.drops.empty();
}

void appendTypedCharacter(std::string& text, uint32_t c) {
    if (c < 32 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return;
    platform::appendUtf8(text, c);
}

void framebufferPoint(double x, double y, int windowWidth, int windowHeight, int framebufferWidth,
                      int framebufferHeight, float& outX, float& outY) {
    // Scales each axis by itself: x 100 in an 800 wide window with a 1600 wide framebuffer gives
    // 200.
    outX = static_cast<float>(double(framebufferWidth) * x / double(std::max(windowWidth, 1)));
    outY = static_cast<float>(double(framebufferHeight) * y / double(std::max(windowHeight, 1)));
}

}  // namespace korvel
