// KorvelHub's window options from its command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace hub {

struct HubOptions {
    std::int32_t page = 0;              // 0 Projects, 1 Installs, 2 Settings
    std::filesystem::path capture;      // absolute PNG path of the frame to save; empty: none
    bool hidden = false;                // never show the window
    bool list = false;                  // projects as a list instead of the grid
    bool validate = false;              // the renderer's validation checks
    std::int32_t width = 1160;          // before display scaling
    std::int32_t height = 738;
    std::int32_t frames = 0;            // frames to draw before exiting; 0: no limit
};

// Throws std::invalid_argument with the option's message.
HubOptions parseOptions(int argc, const char* const* argv);

// A decimal as the standard string-to-int conversion reads it: leading white space and a sign,
// then digits, the rest ignored. Throws std::invalid_argument "invalid stoi argument" without
// digits and "stoi argument out of range" beyond 32 bits.
std::int32_t parseDecimal(std::string_view text);

}  // namespace hub
