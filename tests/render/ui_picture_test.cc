// One small scene through the whole 2D stack into a UI mesh, drawn by the reference
// rasteriser and compared with the committed picture and with exact facts of solid areas.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/drevo/canvas.h"
#include "render/image.h"
#include "render/ryx/clip_scope.h"
#include "render/ryx/painter.h"
#include "render/text/ui_context.h"
#include "tests/render/support/reference_raster.h"
#include "tests/render/text/test_fonts.h"
#include "tests/support/png_image.h"

namespace korvel {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Colours have red in the lowest byte and alpha in the highest, so this one is R 0x10, G 0x20, B
// 0x30, opaque.
constexpr std::uint32_t kBackground = 0xFF302010;
constexpr std::uint32_t kRed = 0xFF2020E0;
constexpr std::uint32_t kGreen = 0xFF40C040;
constexpr std::uint32_t kText = 0xFFF0F0F0;

std::filesystem::path goldenPath() { return std::filesystem::path(KORVEL_TEST_DATA_DIR) / "render" / "ui-scene.png"; }

// Cells are 4 pixels wide. The top left cell has v = 0 and is blue, its neighbour has v = 255 and
// is red; green stays at 128.
Image checker(int size) {
    Image image{size, size, {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const unsigned char v = ((x / 4 + y / 4) % 2) != 0 ? 255 : 0;
            image.rgba.insert(image.rgba.end(), {v, 128, static_cast<unsigned char>(255 - v), 255});
        }
    }
    return image;
}

// Draws the scene shared by both tests. The image is stored under id 1 before the sprite names it,
// and the mesh is built once all drawing is done. The mesh is a reference into the context, so it
// is rasterised before the context goes.
Image drawScene() {
    UiContext context({testing::dejaVuSans(), {}, {}, 400, 600});
    EXPECT_TRUE(context.putImage(1, checker(16)));
    context.beginFrame(kWidth, kHeight, -1, -1, false);
    drevo::Canvas canvas(context.calyvane(), uiFontKey, Theme{}, 1);
    ryx::Painter& painter = canvas.painter();
    painter.fillBox({0, 0, kWidth, kHeight}, kBackground, 0);
    painter.fillBox({10, 10, 100, 50}, kRed, 0);
    painter.fillBox({120, 10, 60, 50}, kGreen, 10);
    painter.strokeRoundedBox({190, 10, 60, 50}, kText, 2, 8);
    painter.circle({285, 35}, 25, kGreen, 2);
    painter.line({10, 75}, {150, 95}, kText, 1.5f);
    painter.line({10, 100}, {150, 100}, kRed, 3);
    canvas.drawText({10, 108, 200, 20}, "Projects 13px", {13, 0, 0, 0}, kText, 0, false);
    canvas.drawText({10, 130, 200, 24}, "Installs 16px", {16, 0, 0, 0}, kText, 0, false);
    canvas.drawText({10, 155, 200, 30}, "Settings 20px", {20, 1, 0.5f, 0}, kText, 0, false);
    {
        // Clipping lasts until this block closes. Of the box from (180, 100) to (280, 180), the
        // part from (200, 120) to (260, 160) remains.
        ryx::ClipScope clip(context.calyvane(), {200, 120, 60, 40});
        painter.fillBox({180, 100, 100, 80}, kRed, 0);
    }
    // Image 1 is 16 pixels wide and is drawn 32 wide, so each texel covers 2 by 2 pixels.
    const UiSprite sprite{1, 280, 150, 32, 32, 0xFFFFFFFF, 0};
    context.drawSprites({&sprite, 1});
    const UiMesh& mesh = context.buildMesh();
    testing::ReferenceRaster raster(kWidth, kHeight);
    raster.draw(mesh, context.atlasImage());
    return raster.image();
}

// Rows follow each other with 4 bytes a pixel: (5, 5) in a picture 320 wide starts at byte (5 *
// 320 + 5) * 4 = 6420. Nothing checks the range, so x and y must lie inside the image.
std::vector<unsigned char> pixelAt(const Image& image, int x, int y) {
    const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Lowest byte first, the order of the image's bytes: 0xFF2020E0 gives 224, 32, 32, 255.
std::vector<unsigned char> rgbaOf(std::uint32_t colour) {
    return {static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8),
            static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 24)};
}

// Sample points lie clear of the soft edges, where colours blend and no exact value could be
// expected. At the cut corner, the pixel's centre (120.5, 10.5) is 13.4 away from the arc's centre
// (130, 20), well beyond the radius of 10.
TEST(UiPictureTest, SolidAreasHaveTheirExactColours) {
    const Image picture = drawScene();
    struct Case {
        const char* where;
        int x, y;
        std::uint32_t colour;
    } cases[] = {
        {"background", 5, 5, kBackground},
        {"plain box", 60, 35, kRed},
        {"rounded box centre", 150, 35, kGreen},
        {"rounded box's cut corner", 120, 10, kBackground},
        {"inside the outline", 220, 35, kBackground},
        {"circle centre", 285, 35, kBackground},
        {"thick line", 80, 100, kRed},
        {"clipped box inside the clip", 230, 140, kRed},
        {"clipped box outside the clip", 190, 110, kBackground},
        {"below the clip", 230, 170, kBackground},
    };
    for (const Case& c : cases) EXPECT_EQ(pixelAt(picture, c.x, c.y), rgbaOf(c.colour)) << c.where;
    // The sprite shows its checker, stretched 2x: the first 8 pixels are blue, the next red.
    EXPECT_EQ(pixelAt(picture, 283, 153), (std::vector<unsigned char>{0, 128, 255, 255}));
    // 292 - 280 = 12 pixels into the sprite is texel 6, in the second cell.
    EXPECT_EQ(pixelAt(picture, 292, 153), (std::vector<unsigned char>{255, 128, 0, 255}));
}

TEST(UiPictureTest, MatchesTheCommittedPicture) {
    const Image picture = drawScene();
    // Any value of the variable, even an empty one, rewrites the picture; the comparison below
    // then reads the new file.
    if (std::getenv("KORVEL_WRITE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(goldenPath().parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is loaded.
        std::ofstream(goldenPath(), std::ios::binary) << testing::pngOf(picture.rgba, kWidth, kHeight);
    }
    const Image golden = loadImage(goldenPath());
    // The loop below uses offsets from the golden image in both pictures, so a different size has
    // to end the test here.
    ASSERT_EQ(golden.width, kWidth);
    ASSERT_EQ(golden.height, kHeight);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < golden.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            // Bytes are promoted to int before the subtraction, so it can go negative and abs
            // works. A difference of up to 2 passes.
            if (std::abs(golden.rgba[i + c] - picture.rgba[i + c]) > 2) {
                ++differing;
                // Counts a pixel once, however many of its channels differ.
                break;
            }
        }
    }
    // 0.001 * 320 * 200 = 64, so up to 63 pixels may differ.
    EXPECT_LT(static_cast<double>(differing), 0.001 * kWidth * kHeight);
}

}  // namespace
}  // namespace korvel
