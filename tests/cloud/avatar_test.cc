/*
 * Checks that decodeAvatar turns the base64 text of a 96 by 96 PNG into RGBA bytes and gives an
 * empty vector for what it refuses. The tests encode a known pixel pattern, decode it and compare
 * the bytes. Accepted pictures vary in channels, depth, palette, interlacing and length; refused
 * ones vary in size, format, damage and stray characters.
 */
#include "cloud/avatar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/png.h"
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
    // Alpha is the last of each four bytes. The pictures below are encoded with three channels and
    // with one, so the decoder has to supply the 255 itself.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    EXPECT_EQ(decodeAvatar(base64Of(pngOf(pixels, 96, 96, 3))), pixels);
    const std::vector<unsigned char> grey = decodeAvatar(base64Of(pngOf(pixels, 96, 96, 1)));
    ASSERT_EQ(grey.size(), korvel::cloud::kAvatarBytes);
    // Pixel 97 is the second pixel of the second row, as a row holds 96; its bytes are 388 to 391.
    // Its grey level 1 must appear in red, green and blue.
    EXPECT_EQ(std::vector<unsigned char>(grey.begin() + 4 * 97, grey.begin() + 4 * 98),
              (std::vector<unsigned char>{1, 1, 1, 255}));
}

// Every form a 96 by 96 PNG may take decodes to the same pixels within the decoder's memory bound.
TEST(Avatar, DeepPalettedAndInterlacedPicturesDecodeAlike) {
    const std::vector<unsigned char> pixels = patternPixels(96, 96);
    const auto rgba = [&](std::uint32_t x, std::uint32_t y) {
        // Rows follow each other without padding: x = 2, y = 1 starts at byte (96 + 2) * 4 = 392.
        return std::string(reinterpret_cast<const char*>(&pixels[(y * 96 + x) * 4]), 4);
    };
    // Each channel's high byte is the 8-bit value, the low byte noise the decoder drops.
    const auto rgba16 = [&](std::uint32_t x, std::uint32_t y) {
        std::string wide;
        // PNG stores 16-bit samples high byte first, so the value goes before the noise; x = 1, y
        // = 2 gives a low byte of 9.
        for (char byte : rgba(x, y)) wide += {byte, static_cast<char>(x * 7 + y)};
        return wide;
    };
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
    std::vector<unsigned char> paletted;
    for (int i = 0; i < 96 * 96; ++i) {
        // The same index as indexOf gives, looked up by the palette's formula: index 10 becomes
        // 10, 245, 5, 255. The largest index is 95 + 95 = 190, so the modulo never wraps.
        const int index = (i % 96 + i / 96) % 256;
        paletted.insert(paletted.end(), {static_cast<unsigned char>(index), static_cast<unsigned char>(255 - index),
                                         static_cast<unsigned char>(index / 2), 255});
    }
    const auto indexOf = [](std::uint32_t x, std::uint32_t y) {
        return std::string(1, static_cast<char>((x + y) % 256));
    };
    using korvel::testing::encodedPng;
    EXPECT_EQ(decodeAvatar(base64Of(encodedPng(96, 96, 8, 6, false, rgba))), pixels);
    EXPECT_EQ(decodeAvatar(base64Of(encodedPng(96, 96, 8, 6, true, rgba))), pixels);
    // Uncompressed, these two are too long as avatar text; the decoder under it takes them.
    for (bool interlaced : {false, true}) {
        // The samples alone take 96 * 96 * 8 = 73,728 bytes, more than the 49,152 that fit into
        // 65,536 base64 characters.
        const std::string png = encodedPng(96, 96, 16, 6, interlaced, rgba16);
        EXPECT_EQ(
            korvel::platform::decodePngRgba(reinterpret_cast<const unsigned char*>(png.data()), png.size(), 96, 96),
            pixels);
    }
    const std::string plte = korvel::testing::pngChunk("PLTE", palette);
    EXPECT_EQ(decodeAvatar(base64Of(encodedPng(96, 96, 8, 3, false, indexOf, plte))), paletted);
    EXPECT_EQ(decodeAvatar(base64Of(encodedPng(96, 96, 8, 3, true, indexOf, plte))), paletted);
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
    // The cuts follow the PNG layout: 33 bytes are the signature and the IHDR chunk, and offset 41
    // lies past the next chunk's length and type, so that case claims a huge IDAT with 16 bytes
    // behind it. Cutting at 23 ends inside the height field. The last entry is one character over
    // the length limit.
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
