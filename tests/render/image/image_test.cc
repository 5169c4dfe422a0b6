#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "render/image/asset_file.h"
#include "render/image/decode_budget.h"
#include "render/image/image.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_home.h"

namespace korvel {
namespace {

using testing::encodedPng;
using testing::patternPixels;
using testing::pngOf;

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string messageOf(const std::vector<unsigned char>& bytes) {
    try {
        decodeImage(bytes);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "decoded";
}

class AssetFileTest : public testing::TempHome {};

TEST_F(AssetFileTest, EmptyMissingAndWholeFiles) {
    writeText(root / "empty.png", "");
    EXPECT_THROW(
        try { readAssetFile(root / "empty.png"); } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Empty file or file too large");
            throw;
        },
        std::runtime_error);
    const std::filesystem::path missing = root / "Überall" / "missing.png";
    EXPECT_THROW(
        try { readAssetFile(missing); } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open " + missing.string());
            throw;
        },
        std::runtime_error);
    EXPECT_THROW(readAssetFile(root), std::runtime_error);  // a folder has no bytes to read
    writeText(root / "three", std::string("a\0b", 3));
    EXPECT_EQ(readAssetFile(root / "three"), (std::vector<unsigned char>{'a', 0, 'b'}));
}

TEST_F(AssetFileTest, LoadsAnImageFile) {
    writeText(root / "cover.png", pngOf(patternPixels(7, 5), 7, 5));
    const Image image = loadImage(root / "cover.png");
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 5);
    EXPECT_EQ(image.rgba, patternPixels(7, 5));
}

TEST(ImageDecodeTest, RefusesNoBytes) {
    const unsigned char byte = 0;
    EXPECT_THROW(decodeImageData(nullptr, 4), std::runtime_error);
    EXPECT_THROW(decodeImageData(&byte, 0), std::runtime_error);
    try {
        decodeImageData(&byte, 0x80000000u);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid image size");
    }
}

TEST(ImageDecodeTest, EveryPngKindBecomesRgba8) {
    // Grey 5, grey-alpha (5, 9), RGB (x, y, x ^ y) per the pattern, 16-bit samples high byte first.
    const auto grey = [](std::uint32_t, std::uint32_t) { return std::string(1, '\x05'); };
    const auto grey16 = [](std::uint32_t x, std::uint32_t) { return std::string{static_cast<char>(x), '\xff'}; };
    const auto rgba16 = [](std::uint32_t x, std::uint32_t y) {
        return std::string{static_cast<char>(x), 0, static_cast<char>(y), 0, 7, 0, '\x80', 0};
    };
    const std::string palette = testing::pngChunk("PLTE", std::string("\x10\x20\x30\x40\x50\x60", 6));
    const auto index = [](std::uint32_t x, std::uint32_t) { return std::string(1, static_cast<char>(x & 1)); };
    struct Case {
        const char* name;
        std::string png;
        std::vector<unsigned char> pixel00, pixel10;
    } cases[] = {
        {"grey 8", encodedPng(3, 2, 8, 0, false, grey), {5, 5, 5, 255}, {5, 5, 5, 255}},
        {"grey 16", encodedPng(3, 2, 16, 0, false, grey16), {0, 0, 0, 255}, {1, 1, 1, 255}},
        {"rgba 16 interlaced", encodedPng(9, 9, 16, 6, true, rgba16), {0, 0, 7, 128}, {1, 0, 7, 128}},
        {"palette", encodedPng(3, 2, 8, 3, false, index, palette), {0x10, 0x20, 0x30, 255}, {0x40, 0x50, 0x60, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = decodeImage(bytesOf(c.png));
        ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width) * image.height * 4);
        EXPECT_EQ(std::vector<unsigned char>(image.rgba.begin(), image.rgba.begin() + 4), c.pixel00);
        EXPECT_EQ(std::vector<unsigned char>(image.rgba.begin() + 4, image.rgba.begin() + 8), c.pixel10);
    }
}

TEST(ImageDecodeTest, BadDataGivesTheDecodersReason) {
    const std::string png = pngOf(patternPixels(40, 40), 40, 40);
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"GIF89a and more", "Image decoding failed: unknown image type"},
        {testing::jpegOf(patternPixels(16, 16), 16, 16), "Image decoding failed: unknown image type"},
        {png.substr(0, png.size() / 2), "Image decoding failed: "},
        {png.substr(0, 20), "Image decoding failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(messageOf(bytesOf(c.bytes)).rfind(c.message, 0), 0u) << messageOf(bytesOf(c.bytes));
    }
}

TEST(ImageDecodeTest, BudgetSmallerThanThePixelsFails) {
    const std::vector<unsigned char> png = bytesOf(pngOf(patternPixels(64, 64), 64, 64));
    {
        DecodeBudgetScope scope(64 * 64 * 4 - 1);
        EXPECT_EQ(messageOf(png), "Image decoding failed: outofmem");
    }
    EXPECT_EQ(decodeImage(png).rgba, patternPixels(64, 64));
}

TEST(ImageDecodeTest, DecodingChargesTheBudgetAndNeverCreditsItBack) {
    const std::vector<unsigned char> png = bytesOf(pngOf(patternPixels(32, 32), 32, 32));
    DecodeBudgetScope scope(10000000);
    decodeImage(png);
    const std::uint64_t afterOne = decodeBudget();
    EXPECT_LT(afterOne, 10000000u - 32 * 32 * 4);
    decodeImage(png);
    EXPECT_EQ(10000000u - decodeBudget(), 2 * (10000000u - afterOne));
}

TEST(DecodeBudgetTest, NestedScopesChargeTheOuterOne) {
    EXPECT_EQ(decodeBudget(), kUnlimitedDecodeBudget);
    {
        DecodeBudgetScope outer(1000000);
        {
            DecodeBudgetScope inner(5000000);
            EXPECT_EQ(decodeBudget(), 1000000u);
            void* memory = budgetMalloc(300000);
            ASSERT_NE(memory, nullptr);
            std::free(memory);
        }
        EXPECT_EQ(decodeBudget(), 700000u);
        EXPECT_EQ(budgetMalloc(700001), nullptr);
    }
    EXPECT_EQ(decodeBudget(), kUnlimitedDecodeBudget);
}

TEST(DecodeBudgetTest, ReallocationChargesOnlyGrowthAndKeepsTheBlockOnFailure) {
    DecodeBudgetScope scope(1000);
    auto* block = static_cast<unsigned char*>(budgetMalloc(100));
    block[99] = 42;
    EXPECT_EQ(budgetRealloc(block, 100, 1001), nullptr);
    EXPECT_EQ(block[99], 42);
    block = static_cast<unsigned char*>(budgetRealloc(block, 100, 50));
    EXPECT_EQ(decodeBudget(), 900u);
    block = static_cast<unsigned char*>(budgetRealloc(block, 50, 850));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(decodeBudget(), 100u);
    std::free(block);
}

TEST(DecodeBudgetTest, EachThreadHasItsOwn) {
    DecodeBudgetScope scope(10);
    std::uint64_t other = 0;
    std::thread([&] { other = decodeBudget(); }).join();
    EXPECT_EQ(other, kUnlimitedDecodeBudget);
}

}  // namespace
}  // namespace korvel
