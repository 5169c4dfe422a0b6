// The font files the rendering tests use, from the repository's test data.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace korvel::testing {

inline std::filesystem::path testFont(const char* name) {
    return std::filesystem::path(KORVEL_TEST_DATA_DIR) / "fonts" / name;
}

inline std::filesystem::path dejaVuSans() { return testFont("DejaVuSans.ttf"); }
inline std::filesystem::path symbola() { return testFont("Symbola_hint.ttf"); }
inline std::filesystem::path interCff() { return testFont("Inter-Regular.otf"); }
inline std::filesystem::path interVariable() { return testFont("Inter-roman.var.ttf"); }

// Points fontconfig at a configuration written into `folder` that lists only the fonts of
// `fonts` (by default the repository's test fonts), so every machine picks the same files.
inline void useOnlyFonts(const std::filesystem::path& folder,
                         const std::filesystem::path& fonts = dejaVuSans().parent_path()) {
    std::ofstream(folder / "fonts.conf", std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << fonts.string() << "</dir>\n<cachedir>"
        << (folder / "font-cache").string() << "</cachedir>\n</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
}

}  // namespace korvel::testing
