// What a drawing of the UI scene must show exactly: solid areas, the clip's half-open edges, the
// half-transparent box's blend and the sprite's texels; and its comparison with the committed picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "render/image/image.h"
#include "tests/render/support/ui_scene.h"

namespace korvel::testing {

inline std::filesystem::path uiSceneGolden() {
    return std::filesystem::path(KORVEL_TEST_DATA_DIR) / "render" / "ui-scene.png";
}

inline std::vector<unsigned char> uiScenePixel(const Image& image, int x, int y) {
    const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline std::vector<unsigned char> uiSceneRgba(std::uint32_t colour) {
    return {static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8),
            static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 24)};
}

inline void expectUiSceneFacts(const Image& picture) {
    ASSERT_EQ(picture.width, kUiSceneWidth);
    ASSERT_EQ(picture.height, kUiSceneHeight);
    struct Case {
        const char* where;
        int x, y;
        std::vector<unsigned char> rgba;
    };
    const Case cases[] = {
        {"background", 5, 5, uiSceneRgba(kUiSceneBackground)},
        {"plain box", 60, 35, uiSceneRgba(kUiSceneRed)},
        {"rounded box centre", 150, 35, uiSceneRgba(kUiSceneGreen)},
        {"rounded box's cut corner", 120, 10, uiSceneRgba(kUiSceneBackground)},
        {"inside the outline", 220, 35, uiSceneRgba(kUiSceneBackground)},
        {"circle centre", 285, 35, uiSceneRgba(kUiSceneBackground)},
        {"thick line", 80, 100, uiSceneRgba(kUiSceneRed)},
        {"clipped box inside the clip", 230, 140, uiSceneRgba(kUiSceneRed)},
        {"clipped box outside the clip", 190, 110, uiSceneRgba(kUiSceneBackground)},
        {"below the clip", 230, 170, uiSceneRgba(kUiSceneBackground)},
        // The clip {200, 120, 60, 40} keeps its first row and column and drops the ones past it.
        {"clip's first column", 200, 140, uiSceneRgba(kUiSceneRed)},
        {"clip's last column", 259, 140, uiSceneRgba(kUiSceneRed)},
        {"past the clip's last column", 260, 140, uiSceneRgba(kUiSceneBackground)},
        {"before the clip's first column", 199, 140, uiSceneRgba(kUiSceneBackground)},
        {"clip's first row", 230, 120, uiSceneRgba(kUiSceneRed)},
        {"clip's last row", 230, 159, uiSceneRgba(kUiSceneRed)},
        {"past the clip's last row", 230, 160, uiSceneRgba(kUiSceneBackground)},
        {"before the clip's first row", 230, 119, uiSceneRgba(kUiSceneBackground)},
        // Half white over the plain box and over the background: 128/255 of white plus the rest.
        {"half-transparent box over the plain box", 100, 50, {240, 144, 144, 255}},
        {"half-transparent box over the background", 100, 62, {136, 144, 152, 255}},
        // The sprite shows its checker, stretched 2x: the first 8 pixels are blue, the next red.
        {"sprite's first checker square", 283, 153, {0, 128, 255, 255}},
        {"sprite's second checker square", 292, 153, {255, 128, 0, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(uiScenePixel(picture, c.x, c.y), c.rgba) << c.where;
}

// Per channel within 2 of the committed picture on all but under 0.1% of the pixels.
inline void expectUiSceneMatchesGolden(const Image& picture) {
    const Image golden = loadImage(uiSceneGolden());
    ASSERT_EQ(golden.width, kUiSceneWidth);
    ASSERT_EQ(golden.height, kUiSceneHeight);
    ASSERT_EQ(picture.rgba.size(), golden.rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < golden.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(golden.rgba[i + c] - picture.rgba[i + c]) > 2) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LT(static_cast<double>(differing), 0.001 * kUiSceneWidth * kUiSceneHeight);
}

}  // namespace korvel::testing
