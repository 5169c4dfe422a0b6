#include "cloud/avatar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/png_image.h"

namespace {

using korvel::cloud::decodeAvatar;
using korvel::testing::base64Of;
using korvel::testing::patternPixels;
using korvel::testing::pngOf;

TEST(Avatar, DecodesA96By96PngIntoRgbaRowsFromTheTop) {
    const std::vector<unsigned char> pixels = patternPixels(96, 96);
    EXPECT_EQ(decodeAvatar(base64Of(pngOf(pixels, 96, 96))), pixels);
}

TEST(Avatar, GivesOpaquePixelsForPicturesWithoutAlpha) {
    std::vector<unsigned char> pixels = patternPixels(96, 96);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    EXPECT_EQ(decodeAvatar(base64Of(pngOf(pixels, 96, 96, 3))), pixels);
    const std::vector<unsigned char> grey = decodeAvatar(base64Of(pngOf(pixels, 96, 96, 1)));
    ASSERT_EQ(grey.size(), korvel::cloud::kAvatarBytes);
    EXPECT_EQ(std::vector<unsigned char>(grey.begin() + 4 * 97, grey.begin() + 4 * 98),
              (std::vector<unsigned char>{1, 1, 1, 255}));
}

TEST(Avatar, TextUpTo65536CharactersIsDecoded) {
    const std::string png = pngOf(patternPixels(96, 96), 96, 96);
    // 49,152 bytes are exactly 65,536 characters; three more bytes need four more.
    const std::size_t chunk = 49152 - png.size() - 12;
    EXPECT_EQ(base64Of(korvel::testing::withTextChunk(png, chunk)).size(), 65536u);
    EXPECT_EQ(decodeAvatar(base64Of(korvel::testing::withTextChunk(png, chunk))).size(), korvel::cloud::kAvatarBytes);
    EXPECT_EQ(base64Of(korvel::testing::withTextChunk(png, chunk + 3)).size(), 65540u);
    EXPECT_TRUE(decodeAvatar(base64Of(korvel::testing::withTextChunk(png, chunk + 3))).empty());
}

TEST(Avatar, AnythingButAStrictlyEncodedPngOf96By96GivesNoImage) {
    const std::vector<unsigned char> pixels = patternPixels(96, 96);
    const std::string png = pngOf(pixels, 96, 96);
    const std::string text = base64Of(png);
    const std::string refused[] = {
        "",
        base64Of(pngOf(patternPixels(95, 96), 95, 96)),
        base64Of(pngOf(patternPixels(96, 95), 96, 95)),
        base64Of(pngOf(patternPixels(192, 192), 192, 192)),
        base64Of(korvel::testing::jpegOf(pixels, 96, 96)),
        base64Of(korvel::testing::withClaimedSize(png, 100000, 100000)),
        base64Of(korvel::testing::withClaimedSize(png, 96, 97)),
        base64Of(png.substr(0, 33) + korvel::testing::bigEndian(0x7ffffff0) + "IDAT" + png.substr(41, 16)),
        base64Of(png.substr(0, png.size() / 2)),
        base64Of(png.substr(0, 23)),
        base64Of("\x89PNG\r\n\x1a\n" + std::string(40, '\0')),
        base64Of("\x89PNG\r\n\x1a\x0b" + png.substr(8)),
        text.substr(0, 76) + "\r\n" + text.substr(76),
        text + "\n",
        " " + text,
        std::string(65537, 'A'),
    };
    for (const std::string& avatar : refused) {
        EXPECT_TRUE(decodeAvatar(avatar).empty()) << avatar.size() << " " << avatar.substr(0, 40);
    }
}

}  // namespace
