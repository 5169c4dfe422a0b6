// korvel::Theme: the user interface's name, colours, sizes, spacing, scale, font files and
// weights, read from a "key = value" theme file over built-in defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvel {

struct Theme {
    std::string name = "Blush";
    // RGBA8, red in the low byte, alpha 255.
    uint32_t paper = 0xFFF7F2FA;
    uint32_t ryx = 0xFF231926;
    uint32_t muted = 0xFF7D6F80;
    uint32_t line = 0xFFC1B6C5;
    uint32_t grid = 0xFFE0D8E4;
    uint32_t accent = 0xFF8324F6;
    uint32_t signal = 0xFFAAB200;
    uint32_t on_accent = 0xFFFFFFFF;
    float heading = 16.0f;
    float label = 13.0f;
    float value = 14.0f;
    float display = 47.0f;
    float tracking = 0.65f;
    float stroke = 1.0f;
    float radius = 5.0f;
    float dot_scale = 1.0f;
    float gain = 1.0f;
    float gap = 36.0f;
    float inset = 46.0f;
    float scale = 1.0f;
    std::string font;
    std::string emphasis;
    std::string symbols;
    float weight = 400.0f;
    float emphasisWeight = 700.0f;
};

// The theme in the file; std::runtime_error when it cannot be opened or read or is empty.
Theme loadTheme(const std::filesystem::path& path);

// The theme the UTF-8 text gives over the defaults; std::invalid_argument at the first bad line.
Theme parseTheme(std::string_view text);

// "theme line N (key): message".
std::invalid_argument themeError(std::size_t line, std::string_view key, std::string_view message);

}  // namespace korvel
