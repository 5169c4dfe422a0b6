// The font files the rendering tests use, from the repository's test data.
#pragma once

#include <filesystem>

namespace korvel::testing {

inline std::filesystem::path testFont(const char* name) {
    return std::filesystem::path(KORVEL_TEST_DATA_DIR) / "fonts" / name;
}

inline std::filesystem::path dejaVuSans() { return testFont("DejaVuSans.ttf"); }
inline std::filesystem::path symbola() { return testFont("Symbola_hint.ttf"); }
inline std::filesystem::path interCff() { return testFont("Inter-Regular.otf"); }
inline std::filesystem::path interVariable() { return testFont("Inter-roman.var.ttf"); }

}  // namespace korvel::testing
