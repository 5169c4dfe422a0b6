// The renderer on lavapipe, plain and under the validation layer: construction, textures,
// off-screen frames with screenshots, and a window under Xvfb.
#include "render/renderer/renderer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/image/image.h"
#include "render/ui/ui_mesh.h"
#include "render/window/window.h"
#include "tests/render/support/xvfb_display.h"
#include "tests/support/failure.h"
#include "tests/support/lavapipe.h"
#include "tests/support/temp_home.h"

namespace korvel {
namespace {

// Runs whole renderers on the lavapipe software driver and judges them by what they throw and by
// screenshots loaded back from disk. The fixtures set the loader's environment in SetUp, because
// it must be in place before a renderer creates its Vulkan instance. A null window gives
// off-screen frames of the size asked for, while a native handle makes the renderer present to
// that window. Most drawing tests run once without and once with validation, so a Vulkan error can
// fail them even where the pixels are right.
const std::filesystem::path assets = std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets";

// The assertion leaves only this function, but as it is called from SetUp, GoogleTest then skips
// the test body. VK_LAYER_PATH is cleared because it replaces the loader's usual search for
// layers, and a leftover value could hide the validation layer.
void useLavapipe() {
    const std::string driver = testing::lavapipeDriverFile();
    ASSERT_FALSE(driver.empty()) << "lavapipe is not installed; ./test.sh installs it";
    ::setenv("VK_ICD_FILENAMES", driver.c_str(), 1);
    ::unsetenv("VK_LAYER_PATH");
}

// Parameter: whether the renderer runs under the validation layer, which fails its waits.
class RendererOnLavapipe : public testing::TempHome, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TempHome::SetUp();
        useLavapipe();
    }
    // The returned temporary is built directly in the caller's variable, so the renderer is
    // neither copied nor moved.
    Renderer make() { return Renderer(nullptr, assets, GetParam(), 1); }
};

// All bytes are 200. The tests that use it check sizes, indices and refusals, not pixels. A zero
// width or height gives an empty pixel list.
Image imageOf(int width, int height) {
    return {width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, 200)};
}

TEST_P(RendererOnLavapipe, AnEmptyOffscreenFrameIsClearedToTransparentBlack) {
    Renderer renderer = make();
    const auto shot = root / "shot.png";
    // A mesh with neither vertices nor indices is a valid frame, unlike one whose indices point at
    // no vertex.
    const UiMesh empty;
    renderer.frame(37, 21, &empty, -1, shot);
    const Image picture = loadImage(shot);
    EXPECT_EQ(picture.width, 37);
    EXPECT_EQ(picture.height, 21);
    EXPECT_EQ(picture.rgba, std::vector<unsigned char>(37 * 21 * 4, 0));
    // A later frame of another size is drawn at that size.
    renderer.frame(5, 9, nullptr, -1, {});
    // The frame before this one made the change of size; this one repeats the size and replaces
    // the 37-wide picture in the same file.
    renderer.frame(5, 9, nullptr, -1, shot);
    EXPECT_EQ(loadImage(shot).width, 5);
}

TEST_P(RendererOnLavapipe, FrameSizesOutsideTheLimitsAreRefused) {
    Renderer renderer = make();
    // Each pair has one side out of range and the other within it, so both sides must be checked,
    // at both ends.
    const std::vector<std::pair<int, int>> bad = {{16385, 1}, {0, 10}, {10, 0}, {1, 16385}, {-1, 5}};
    for (const auto& [w, h] : bad)
        EXPECT_EQ(testing::failureOfKind<std::invalid_argument>([&] { renderer.frame(w, h, nullptr, -1, {}); }),
                  "Invalid render size")
            << w << "x" << h;
    // 16384 is the largest side still allowed. A height of 1 keeps the picture small.
    EXPECT_NO_THROW(renderer.frame(16384, 1, nullptr, -1, root / "wide.png"));
    EXPECT_EQ(loadImage(root / "wide.png").width, 16384);
}

TEST_P(RendererOnLavapipe, MeshesWithoutValidTrianglesAreRefused) {
    Renderer renderer = make();
    UiMesh twoVertices;
    twoVertices.vertex(0, 0, {0, 0}, {1, 1, 1, 1});
    twoVertices.vertex(1, 0, {0, 0}, {1, 1, 1, 1});
    UiMesh notTriangles = twoVertices;
    // Both indices are in range; only their count, not a multiple of three, is wrong.
    notTriangles.indices = {0, 1};
    UiMesh pastTheEnd = twoVertices;
    // The count is right, but index 2 is one past the two vertices.
    pastTheEnd.indices = {0, 1, 2};
    UiMesh noVertices;
    // With no vertices even index 0 is past the end.
    noVertices.indices = {0, 0, 0};
    for (const UiMesh* mesh : {&notTriangles, &pastTheEnd, &noVertices})
        EXPECT_EQ(
            testing::failureOfKind<std::invalid_argument>([&] { renderer.frame(8, 8, mesh, -1, root / "bad.png"); }),
            "Mesh must contain valid indexed triangles");
    // The refusal must come before any picture is written.
    EXPECT_FALSE(std::filesystem::exists(root / "bad.png"));
}

// Frames name the white texture as -1, so the first texture created gets 0.
TEST_P(RendererOnLavapipe, TexturesAreNumberedAfterTheWhiteOne) {
    Renderer renderer = make();
    EXPECT_EQ(renderer.createTexture(imageOf(4, 4), false), 0);
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>([&] { renderer.createTexture(imageOf(0, 4), false); }),
              "Expected RGBA8 image");
    // The failed slot is handed out again.
    EXPECT_EQ(renderer.createTexture(imageOf(2, 3), true), 1);
    EXPECT_EQ(renderer.createTexture(imageOf(1, 1), false), 2);
}

TEST_P(RendererOnLavapipe, UpdatesAreCheckedAndAGrownImageKeepsItsIndex) {
    Renderer renderer = make();
    const int32_t atlas = renderer.createTexture(imageOf(16, 8), false);
    // The first two touch at x 4 without overlapping, and the third ends exactly at the image's
    // corner, 8 + 8 = 16 and 2 + 6 = 8.
    const AtlasRect glyphs[] = {{0, 0, 4, 4}, {4, 0, 4, 4}, {8, 2, 8, 6}};
    EXPECT_NO_THROW(renderer.updateTexture(atlas, imageOf(16, 8), false, glyphs, 3));
    // With a count of zero the rectangle pointer may be null.
    EXPECT_NO_THROW(renderer.updateTexture(atlas, imageOf(16, 8), false, nullptr, 0));
    // These share pixels 2 and 3 on both axes; an overlap is accepted, not an error.
    const AtlasRect overlapping[] = {{0, 0, 4, 4}, {2, 2, 4, 4}};
    EXPECT_NO_THROW(renderer.updateTexture(atlas, imageOf(16, 8), false, overlapping, 2));
    // 13 + 4 = 17, one past the width of 16.
    const AtlasRect past[] = {{13, 0, 4, 1}};
    EXPECT_EQ(testing::failureOfKind<std::out_of_range>(
                  [&] { renderer.updateTexture(atlas, imageOf(16, 8), false, past, 1); }),
              "Texture update outside source image");
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>([&] {
                  renderer.updateTexture(atlas, Image{16, 8, std::vector<unsigned char>(10)}, false, glyphs, 1);
              }),
              "Expected RGBA8 image");
    // The image itself changes size here, and one rectangle covers the whole new image.
    const AtlasRect grown[] = {{0, 0, 32, 16}};
    EXPECT_NO_THROW(renderer.updateTexture(atlas, imageOf(32, 16), false, grown, 1));
    EXPECT_NO_THROW(renderer.updateTexture(atlas, imageOf(32, 16), false, glyphs, 3));
    // The next new texture gets the following index, so neither the growth nor the refused updates
    // used one up.
    EXPECT_EQ(renderer.createTexture(imageOf(1, 1), false), atlas + 1);

    // -1 can be drawn with, as the white texture, but not updated.
    for (const int32_t missing : {-1, -2})
        EXPECT_EQ(testing::failureOfKind<std::out_of_range>(
                      [&] { renderer.updateTexture(missing, imageOf(1, 1), false, glyphs, 1); }),
                  "Missing texture");
    // Only indices 0 and 1 exist by now. The type alone is checked here, not the message.
    EXPECT_THROW(renderer.updateTexture(5, imageOf(1, 1), false, glyphs, 1), std::out_of_range);
    // After the refused updates the texture must still be usable in a frame.
    renderer.frame(4, 4, nullptr, atlas, root / "after.png");
}

TEST_P(RendererOnLavapipe, AScreenshotThatCannotBeWrittenFollowsADrawnFrame) {
    Renderer renderer = make();
    const auto path = root / "missing" / "shot.png";
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([&] { renderer.frame(6, 6, nullptr, -1, path); }),
              "Can't save screenshot " + path.string());
    // The failed write must leave the renderer able to draw and save the next frame.
    renderer.frame(6, 6, nullptr, -1, root / "next.png");
    EXPECT_EQ(loadImage(root / "next.png").height, 6);
}

// Red, white, blue texels; a quad whose corners all sit on one texel centre samples that texel
// exactly through the linear sampler.
const Image stripes{3, 1, {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255}};
// The centre of texel i in a row of three is (i + 0.5) / 3, which gives 1/6, 1/2 and 5/6. The
// single row has its centre at 0.5.
constexpr UiTexel redTexel{1.0f / 6, 0.5f}, whiteTexel{0.5f, 0.5f}, blueTexel{5.0f / 6, 0.5f};

// A solid box, a half-transparent box partly over it and partly over nothing, a box clipped at
// pixel centres and two textured quads.
UiMesh boxes() {
    UiMesh mesh;
    mesh.quad(2, 2, 16, 16, {0, 0, 1, 1}, whiteTexel, whiteTexel);
    mesh.quad(10, 10, 16, 16, {1, 0, 0, 0.5f}, whiteTexel, whiteTexel);
    // Remembers where the next quad's vertices begin, so the loop changes the clip of that quad
    // alone. The textured quads are added after the loop and keep the clip that quad gave them.
    const auto first = static_cast<std::size_t>(mesh.vertices.size());
    mesh.quad(0, 30, 40, 8, {0, 1, 0, 1}, whiteTexel, whiteTexel);
    for (std::size_t i = first; i < mesh.vertices.size(); ++i) {
        UiVertex& v = mesh.vertices[i];
        // Pixel 4 has its centre at 4.5 and pixel 11 at 11.5, so these edges fall exactly on
        // centres and show which side of the clip is inclusive.
        v.clipX0 = 4.5f;
        v.clipY0 = 32.5f;
        v.clipX1 = 11.5f;
        v.clipY1 = 35.5f;
    }
    mesh.quad(20, 30, 8, 8, {1, 1, 1, 1}, redTexel, redTexel);
    mesh.quad(30, 30, 8, 8, {1, 1, 1, 1}, blueTexel, blueTexel);
    return mesh;
}

struct Pixel {
    int x, y;
    std::array<int, 4> rgba;
};

// Finds a pixel at (y * width + x) * 4 without a bounds check, so the listed pixels must lie
// inside the picture. The tolerance of 1 allows for rounding: half of 255 is 127.5 and may be
// stored as 127 or 128.
void expectPixels(const Image& picture, const std::vector<Pixel>& pixels) {
    for (const Pixel& p : pixels) {
        const std::size_t at = (static_cast<std::size_t>(p.y) * picture.width + p.x) * 4;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(picture.rgba[at + c], p.rgba[c], 1) << "pixel " << p.x << "," << p.y << " channel " << c;
    }
}

TEST_P(RendererOnLavapipe, TheMeshIsDrawnWithBlendClipAndTexture) {
    Renderer renderer = make();
    const int32_t atlas = renderer.createTexture(stripes, false);
    const UiMesh mesh = boxes();
    renderer.frame(40, 40, &mesh, atlas, root / "boxes.png");
    const Image picture = loadImage(root / "boxes.png");
    // Stops the test on a wrong width, since the pixel offsets below depend on it.
    ASSERT_EQ(picture.width, 40);
    const std::array<int, 4> none{0, 0, 0, 0}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    // Red at alpha 0.5 over opaque blue gives 0.5 * 255 = 128 of each, and alpha 0.5 + 0.5 * 1 =
    // 1. Over the cleared background the same box leaves (128, 0, 0, 128), so the picture holds
    // colour already scaled by alpha. The boxes cover pixels 2 to 17 and 10 to 25, which is why
    // (17,17) is mixed and (20,20) is not.
    expectPixels(picture, {
                              {1, 1, none},
                              {2, 2, blue},
                              {9, 17, blue},
                              {12, 12, {128, 0, 128, 255}},
                              {17, 17, {128, 0, 128, 255}},
                              {20, 20, {128, 0, 0, 128}},
                              {25, 12, {128, 0, 0, 128}},
                              {26, 26, none},
                              // The clip keeps pixel centres from 4.5 up to, not including, 11.5.
                              {4, 32, green},
                              {10, 34, green},
                              {3, 33, none},
                              {11, 33, none},
                              {6, 31, none},
                              {6, 35, none},
                              {20, 30, {255, 0, 0, 255}},
                              {27, 37, {255, 0, 0, 255}},
                              {33, 33, blue},
                              {39, 39, none},
                          });
}

TEST_P(RendererOnLavapipe, AReplacedTextureIsWhatLaterFramesSample) {
    Renderer renderer = make();
    const int32_t atlas = renderer.createTexture(stripes, false);
    UiMesh mesh;
    mesh.quad(0, 0, 4, 4, {1, 1, 1, 1}, redTexel, redTexel);
    // Draws once before the update, so the old texture has already been in use when it is
    // replaced.
    renderer.frame(4, 4, &mesh, atlas, root / "before.png");
    expectPixels(loadImage(root / "before.png"), {{1, 1, {255, 0, 0, 255}}});
    // A different size uploads a new texture; the draw must sample it, not the old one.
    const Image green{2, 1, {0, 255, 0, 255, 0, 255, 0, 255}};
    const AtlasRect whole[] = {{0, 0, 2, 1}};
    // Both new texels are green, so the mesh's coordinate of 1/6, chosen for three texels, still
    // gives pure green.
    renderer.updateTexture(atlas, green, false, whole, 1);
    renderer.frame(4, 4, &mesh, atlas, root / "after.png");
    expectPixels(loadImage(root / "after.png"), {{1, 1, {0, 255, 0, 255}}, {3, 3, {0, 255, 0, 255}}});
    // The white texture draws the tint alone.
    UiMesh tinted;
    tinted.quad(0, 0, 4, 4, {0, 0, 1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f});
    renderer.frame(4, 4, &tinted, -1, root / "white.png");
    expectPixels(loadImage(root / "white.png"), {{2, 2, {0, 0, 255, 255}}});
}

// Runs each parameterised test with false and then true, the value make passes on as the
// validation switch.
INSTANTIATE_TEST_SUITE_P(Renderer, RendererOnLavapipe, ::testing::Bool(), testing::validationName);

// Has no parameter, because each of its tests needs a fixed validation setting.
class RendererSetUp : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        useLavapipe();
    }
};

// An empty directory in VK_LAYER_PATH keeps the loader from finding the validation layer, so
// creating the instance fails. The expectation does not end the test, so the variable is cleared
// again even when it fails.
TEST_F(RendererSetUp, ValidationWithoutTheLayerFailsConstruction) {
    std::filesystem::create_directories(root / "no-layers");
    ::setenv("VK_LAYER_PATH", (root / "no-layers").c_str(), 1);
    EXPECT_EQ(testing::failureOfKind<std::runtime_error>([] { Renderer(nullptr, assets, true, 1); }),
              "veskCreateInstance(VESK_API_VULKAN, &info, &instance) failed, Vesk result 27");
    ::unsetenv("VK_LAYER_PATH");
}

TEST_F(RendererSetUp, TheDeviceIsNamedOnStandardError) {
    ::testing::internal::CaptureStderr();
    { Renderer renderer(nullptr, assets, false, 1); }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(printed.rfind("Vesk / Vulkan / ", 0), 0u) << printed;
    EXPECT_NE(printed.find("llvmpipe"), std::string::npos) << printed;
}

class RendererOnAWindow : public testing::XvfbDisplay {
protected:
    void SetUp() override {
        XvfbDisplay::SetUp();
        useLavapipe();
    }
};

TEST_F(RendererOnAWindow, FramesArePresentedAndScreenshotsTakenOffTheSwapchain) {
    Window window(96, 64, "Renderer", false);
    const NativeWindow native = window.nativeHandle();
    // Declared after the window and its handle, so it is destroyed before them.
    Renderer renderer(&native, assets, true, 1);
    // The frames use the framebuffer's own size, which need not equal the 96 x 64 asked for.
    const int width = window.framebufferWidth();
    const int height = window.framebufferHeight();
    for (int i = 0; i < 3; ++i) renderer.frame(width, height, nullptr, -1, {});
    renderer.frame(width, height, nullptr, -1, root / "window.png");
    const Image picture = loadImage(root / "window.png");
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    // With no mesh the swapchain picture must be all zero, alpha included, as in an off-screen
    // frame.
    EXPECT_EQ(picture.rgba, std::vector<unsigned char>(picture.rgba.size(), 0));
}

}  // namespace
}  // namespace korvel
