// The renderer's host-side rules: Vesk result messages, validation counting, shader file checks,
// buffer growth, texture update plans and screenshot pixels and files.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/renderer/gpu_buffer.h"
#include "render/image/image.h"
#include "render/renderer/screenshot.h"
#include "render/renderer/shader_file.h"
#include "render/renderer/texture_patches.h"
#include "render/renderer/vesk_check.h"
#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

namespace korvel {
namespace {

// Calls the renderer's host-side helpers directly, without building a renderer, and compares
// results, thrown types and full messages with values worked out by hand. Refusals go through
// failureOfKind and are compared with the whole text, so rewording a message in a helper fails a
// test here. The shader file and screenshot tests write below the fixture's root directory. The
// image, rectangle and patch plan tests share imageOf for their well-formed images.
TEST(RendererVeskCheck, NamesTheCallAndTheResult) {
    EXPECT_NO_THROW(checkVesk(VESK_SUCCESS, "veskWaitIdle(device)"));
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>(
                  [] { checkVesk(27, "veskCreateInstance(VESK_API_VULKAN, &info, &instance)"); }),
              "veskCreateInstance(VESK_API_VULKAN, &info, &instance) failed, Vesk result 27");
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([] { checkVesk(-3, "veskAcquire"); }),
              "veskAcquire failed, Vesk result -3");
}

TEST(RendererVeskCheck, OnlyErrorsAreCounted) {
    std::atomic<int32_t> errors{0};
    const VeskMessage warning{0, 1, 7, 0, "id", "a warning"};
    const VeskMessage error{1, 1, 8, 0, "id", "an error"};
    ::testing::internal::CaptureStderr();
    // The counter travels as the callback's second argument. One warning and two errors must leave
    // it at 2, although all three are printed.
    onVulkanMessage(&warning, &errors);
    onVulkanMessage(&error, &errors);
    onVulkanMessage(&error, &errors);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Vulkan warning] a warning\n[Vulkan error] an error\n[Vulkan error] an error\n");
    EXPECT_EQ(errors.load(), 2);
}

class ShaderFiles : public testing::TempHome {
protected:
    // Writes the words in the host's byte order, then extraBytes zero bytes, so a file can end
    // inside a word: 4 words and 3 extra bytes make 19. Truncating lets the cases share one path
    // without leftovers from a longer file.
    std::filesystem::path shaderOf(std::vector<uint32_t> words, std::size_t extraBytes = 0) {
        const auto path = root / "shader.spv";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
        out << std::string(extraBytes, '\0');
        return path;
    }
};

constexpr uint32_t magic = 0x07230203;

TEST_F(ShaderFiles, SizeAndHeaderAreCheckedBeforeTheShaderIsMade) {
    const auto path = root / "shader.spv";
    const std::string bad = "Bad or missing shader " + path.string();
    const std::string header = "Invalid SPIR-V header: " + path.string();
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        std::size_t extra;
        std::string message;
    };
    // An empty message marks the one case that must load. The two messages tell which check
    // refused a file: the size (19 bytes, 22 bytes, 16 MiB plus 4) or the header. The wrong magic
    // is the right one with its bytes reversed, so a file of the other byte order is refused, not
    // converted.
    const std::vector<Case> cases = {
        {"19 bytes", {magic, 0, 0, 0}, 3, bad},
        {"not whole words", {magic, 0, 0, 0, 0}, 2, bad},
        {"one word past 16 MiB", std::vector<uint32_t>((16u << 20) / 4 + 1, 0), 0, bad},
        {"wrong magic", {0x03022307, 0x10000, 0, 1, 0}, 0, header},
        {"non-zero schema", {magic, 0x10000, 0, 1, 1}, 0, header},
        {"20 bytes", {magic, 0x10000, 0, 1, 0}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> words = c.words;
        // Only the oversized case has more than five words. It gets a correct magic so that its
        // size is what is wrong with it.
        if (words.size() > 5) words[0] = magic;
        shaderOf(words, c.extra);
        if (c.message.empty()) {
            EXPECT_EQ(readShaderFile(path), words);
        } else {
            EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { readShaderFile(path); }), c.message);
        }
    }
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { readShaderFile(root / "missing.spv"); }),
              "Bad or missing shader " + (root / "missing.spv").string());
    // A directory exists but is no shader file; it must fail like a missing one.
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { readShaderFile(root); }),
              "Bad or missing shader " + root.string());
}

TEST(RendererShaders, TheBuildInstallsValidUiShaders) {
    for (const char* name : {"uiVS.spv", "uiPS.spv"}) {
        SCOPED_TRACE(name);
        const std::vector<uint32_t> words =
            readShaderFile(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets" / name);
        // Five words are the bare header, so a real shader must be longer.
        EXPECT_GT(words.size(), 5u);
    }
}

TEST(RendererBuffers, CapacityIsTheNextPowerOfTwo) {
    // Zero still gives a capacity of 1, and an exact power of two is kept, not doubled. The last
    // pair lies above 32 bits, so a calculation narrowed to 32 bits would fail it.
    const std::vector<std::pair<uint64_t, uint64_t>> cases = {
        {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1040, 2048}, {2048, 2048}, {2049, 4096}, {(1ull << 40) + 1, 1ull << 41}};
    for (const auto& [needed, capacity] : cases) EXPECT_EQ(grownCapacity(needed), capacity) << needed;
}

Image imageOf(int width, int height) {
    return {width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, 7)};
}

TEST(RendererTextureChecks, OnlyTightRgba8ImagesAreAccepted) {
    // A 0-wide image has the matching 0 bytes, and -1 x -1 x 4 gives exactly the 4 bytes supplied,
    // so comparing the byte count alone would accept both. The 2 x 2 images need 16 bytes and miss
    // by one either way.
    const std::vector<Image> bad = {imageOf(0, 4),
                                    imageOf(4, 0),
                                    {2, 2, std::vector<unsigned char>(15)},
                                    {2, 2, std::vector<unsigned char>(17)},
                                    {-1, -1, std::vector<unsigned char>(4)}};
    for (const Image& image : bad)
        EXPECT_EQ(testing::failureOfKind<std::invalid_argument>([&] { checkRgba8(image); }), "Expected RGBA8 image");
    EXPECT_NO_THROW(checkRgba8(imageOf(3, 2)));
}

TEST(RendererTextureChecks, RectanglesStayInsideTheImage) {
    const Image image = imageOf(8, 4);
    // On an 8 x 4 image, x 7 with width 2 ends at 9 and y 3 with height 2 ends at 5. With
    // INT32_MAX, 1 + width does not fit in 32 bits, so a plain int sum would overflow instead of
    // exceeding the image.
    const std::vector<AtlasRect> outside = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, 0, 1},         {0, 0, 1, 0},
                                            {7, 0, 2, 1},  {0, 3, 1, 2},  {1, 0, INT32_MAX, 1}, {0, 1, 1, INT32_MAX}};
    for (const AtlasRect& r : outside) {
        EXPECT_EQ(testing::failureOfKind<std::out_of_range>([&] {
                      // The bad rectangle stands second, so checking only the first is not enough.
                      checkUpdateRects({{0, 0, 1, 1}, r}, image);
                  }),
                  "Texture update outside source image")
            << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    EXPECT_NO_THROW(checkUpdateRects({{0, 0, 8, 4}, {7, 3, 1, 1}}, image));
}

TEST(RendererTextureChecks, OverlapsAndLongListsBecomeOneWholeCopy) {
    const Image image = imageOf(64, 32);
    // The first rectangle covers x 0 to 3 and the second starts at 4: sharing an edge is not
    // overlapping.
    const std::vector<AtlasRect> touching = {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}};
    const auto kept = patchPlan(touching, image);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].x, 4);

    // The first and third share pixel (3,3) with another between them, so comparing only
    // neighbours in the list would miss it.
    const auto merged = patchPlan({{0, 0, 4, 4}, {10, 10, 2, 2}, {3, 3, 4, 4}}, image);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].width, 64);
    EXPECT_EQ(merged[0].height, 32);

    std::vector<AtlasRect> many;
    // 256 single pixels fill rows 0 to 3 without overlap. The one added afterwards lies alone in
    // row 10, so only the count of 257 can cause the merge.
    for (int i = 0; i < 256; ++i) many.push_back({i % 64, i / 64, 1, 1});
    EXPECT_EQ(patchPlan(many, image).size(), 256u);
    many.push_back({0, 10, 1, 1});
    EXPECT_EQ(patchPlan(many, image).size(), 1u);
}

TEST(RendererScreenshots, RowsArePackedAndBgraIsSwapped) {
    // Two rows of two pixels at a pitch of 12 bytes; the padding must not reach the picture.
    const std::vector<unsigned char> mapped = {1, 2,  3,  4,  5,  6,  7,  8,  99, 99, 99, 99,
                                               9, 10, 11, 12, 13, 14, 15, 16, 99, 99, 99, 99};
    EXPECT_EQ(packReadback(mapped.data(), 12, {0, 0, 2, 2}, false),
              (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(packReadback(mapped.data(), 12, {0, 0, 2, 2}, true),
              (std::vector<unsigned char>{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}));
    // Pixel (1,1) starts at byte 1 * 12 + 1 * 4 = 16, which holds 13.
    EXPECT_EQ(packReadback(mapped.data(), 12, {1, 1, 1, 1}, false), (std::vector<unsigned char>{13, 14, 15, 16}));
}

class ScreenshotFiles : public testing::TempHome {};

TEST_F(ScreenshotFiles, APngHoldsThePixelsAlphaIncluded) {
    // The third pixel keeps its blue under zero alpha, so colours must not be multiplied by alpha
    // on the way to the file.
    const std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    const auto path = root / "shot.png";
    writeText(path, std::string(4096, 'x'));  // truncated, not appended to
    writeScreenshot(path, pixels, 2, 2);
    const Image read = loadImage(path);
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgba, pixels);
}

TEST_F(ScreenshotFiles, AnUnwritablePathIsReported) {
    const std::vector<unsigned char> pixels(4, 0);
    // One path lacks its parent directory; the other is itself a directory.
    for (const auto& path : {root / "missing" / "shot.png", root}) {
        EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { writeScreenshot(path, pixels, 1, 1); }),
                  "Can't save screenshot " + path.string());
    }
}

}  // namespace
}  // namespace korvel
