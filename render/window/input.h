// korvel::WindowInput: what the window's event callbacks collect over one event interval.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

inline constexpr int kWindowKeyCount = 349;  // GLFW key codes 0..348
inline constexpr int kWindowButtonCount = 8;

struct WindowInput {
    WindowInput() = default;
    WindowInput(WindowInput&&) = default;
    WindowInput& operator=(WindowInput&&) = default;
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    std::array<bool, kWindowKeyCount> pressed{};   // went down during the interval
    std::array<bool, kWindowKeyCount> repeated{};  // auto-repeated during the interval
    std::array<bool, kWindowKeyCount> chorded{};   // went down while a Control key was held
    std::array<bool, kWindowButtonCount> mouse{};  // went down during the interval
    float scroll = 0.0f;                           // vertical wheel offsets, summed
    std::string text;                              // typed characters, UTF-8
    std::vector<std::string> drops;                // paths of dropped files, in order
};

// Whether the interval brought anything a frame reads: a key or button that went down, a key's
// repeat, a wheel turn, typed text or a drop.
bool anyInput(const WindowInput& input);

// Appends the code point as UTF-8 unless it is a control character below 32, a surrogate or
// above 0x10FFFF.
void appendTypedCharacter(std::string& text, uint32_t codePoint);

// The cursor in framebuffer pixels for a cursor in window coordinates; a window side below 1
// counts as 1.
void framebufferPoint(double x, double y, int windowWidth, int windowHeight, int framebufferWidth,
                      int framebufferHeight, float& outX, float& outY);

}  // namespace korvel
