// The image decoder and the account picture share one PNG decoder; each keeps its own limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/png.h"
#include "render/image/decode_budget.h"
#include "render/image/image.h"
#include "tests/support/png_image.h"

namespace korvel {
namespace {

using testing::patternPixels;
using testing::pngOf;

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<unsigned char> pictureOf(const std::string& png, std::uint32_t width, std::uint32_t height) {
    return platform::decodePngRgba(reinterpret_cast<const unsigned char*>(png.data()), png.size(), width, height);
}

TEST(DecodePoliciesTest, APictureIsNeitherChargedToNorRefusedByTheDecodeBudget) {
    const std::string png = pngOf(patternPixels(96, 96), 96, 96);
    const DecodeBudgetScope scope(1);
    EXPECT_EQ(pictureOf(png, 96, 96), patternPixels(96, 96));
    EXPECT_EQ(decodeBudget(), 1u);
    try {
        decodeImage(bytesOf(png));
        FAIL() << "decoded beyond its budget";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Image decoding failed: outofmem");
    }
    EXPECT_EQ(pictureOf(png, 96, 96), patternPixels(96, 96));
}

TEST(DecodePoliciesTest, ThePicturesSideCapIsNotTheImageDecoders) {
    const std::string png = pngOf(patternPixels(4097, 2), 4097, 2);
    EXPECT_TRUE(pictureOf(png, 4097, 2).empty());
    const Image image = decodeImage(bytesOf(png));
    EXPECT_EQ(image.width, 4097);
    EXPECT_EQ(image.rgba, patternPixels(4097, 2));
    EXPECT_EQ(pictureOf(pngOf(patternPixels(4096, 2), 4096, 2), 4096, 2), patternPixels(4096, 2));
}

}  // namespace
}  // namespace korvel
