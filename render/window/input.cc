#include "render/window/input.h"

#include <algorithm>

namespace korvel {

void appendTypedCharacter(std::string& text, uint32_t c) {
    if (c < 32 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void framebufferPoint(double x, double y, int windowWidth, int windowHeight, int framebufferWidth,
                      int framebufferHeight, float& outX, float& outY) {
    outX = static_cast<float>(double(framebufferWidth) * x / double(std::max(windowWidth, 1)));
    outY = static_cast<float>(double(framebufferHeight) * y / double(std::max(windowHeight, 1)));
}

}  // namespace korvel
