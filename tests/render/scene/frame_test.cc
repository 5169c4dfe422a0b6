// A small scene (a grid, a box and a light under the sun) drawn by a full-scene renderer on
// lavapipe, plain and under the validation layer: its pixel facts and the committed picture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/image/image.h"
#include "render/scene/procedural_mesh.h"
#include "render/renderer/renderer.h"
#include "render/renderer/access.h"
#include "render/scene/scene.h"
#include "render/scene/camera.h"
#include "render/ui/ui_mesh.h"
#include "render/window/window.h"
#include "tests/render/support/full_scene.h"
#include "tests/render/support/shifted_joint.h"
#include "tests/render/support/xvfb_display.h"
#include "tests/support/failure.h"
#include "tests/support/lavapipe.h"

namespace korvel {
namespace {

using testing::sceneAssets;
// One picture serves the plain, the validated and the windowed runs, so it holds SmallScene with
// uiBox on top at exactly width x height. Changing either helper or the size calls for a new
// picture.
const std::filesystem::path golden = std::filesystem::path(KORVEL_TEST_DATA_DIR) / "render" / "scene-small.png";
// Both sides divide by 4, which the overview test relies on when it expects exactly 40 x 30
// blocks.
constexpr int width = 160, height = 120;

using SceneFrameOnLavapipe = testing::FullSceneOnLavapipe;

Mat4 placed(Vec3 at, Vec3 scale) { return composeTransform(at, {}, scale); }

// The sun shines from the -x, +z side, so the box's +z face is lit, its +x face is in its own
// shade and its shadow falls on the grid towards +x and -z.
struct SmallScene {
    // Standing at +x and +z, the camera sees the box's +x and +z faces at once. The vertical field
    // is 45 degrees, near is 0.1 and far 100; the closing 0 is the orthographic height, which
    // leaves the view perspective.
    Camera camera{{4, 2.5f, 6}, {0, 0.8f, 0}, {0, 1, 0}, 3.1415927f / 4, 0.1f, 100, 0};
    SceneSettings settings;
    std::vector<Light> lights;
    std::vector<DrawItem> draws;

    // The arguments are handles returned by registerSceneMesh, so the scene belongs to the
    // renderer that registered them. Tests address the draws by position: the floor is draws[0]
    // and the box draws[1].
    SmallScene(uint32_t grid, uint32_t box) {
        settings.sunDirection = {-0.6f, 0.7f, 0.3f};
        settings.shadowExtent = 16;
        settings.shadowDistance = 30;
        DrawItem floor;
        floor.mesh = grid;
        floor.transform = placed({0, 0, 0}, {12, 1, 12});
        floor.tint = {0.55f, 0.55f, 0.55f, 1};
        floor.params = {0, 0.8f, 0, 0.5f};
        DrawItem cube;
        cube.mesh = box;
        // Centred at height 0.5, the unit box stands on the grid: x and z run from -0.5 to 0.5 and
        // y from 0 to 1.
        cube.transform = placed({0, 0.5f, 0}, {1, 1, 1});
        cube.tint = {0.8f, 0.3f, 0.2f, 1};
        cube.params = {0, 0.5f, 0, 0.5f};
        draws = {floor, cube};
        // The light hangs 0.4 above the grid and reaches 2.5 units. Both cone cosines at -1 open
        // the cone fully, so it is a point light.
        lights.push_back({{-1.6f, 0.4f, 1.6f}, 2.5f, {0.3f, 0.6f, 1}, 6, {0, 0, -1}, -1, -1});
    }

    // Built from the members as they stand, so tests change lights, draws or settings before
    // calling it. The last three fields start empty; tests that need an effect or a second
    // screenshot set them on the result.
    SceneFrame frame() const { return {camera, lights, draws, settings, {}, {}, {}}; }
};

// Where a world point lands in the picture.
std::pair<int, int> pixelOf(const SmallScene& scene, Vec3 p) {
    // The aspect must be that of the drawn picture, or the computed pixel drifts sideways from
    // where the renderer puts the point.
    const CameraMatrices m = cameraMatrices(scene.camera, float(width) / height, scene.settings);
    // Dividing by w gives -1 to 1 across the view, which is mapped to pixels with y growing
    // downwards. The camera's target has x / w and y / w near 0 and so lands about (80, 60). The
    // point must lie in front of the eye, since a negative w would mirror it.
    const Vec4 clip = transform(m.vp, {p.x, p.y, p.z, 1});
    return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * width),
            static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * height)};
}

// Returns the four RGBA bytes of one pixel inside the picture's own storage, not a copy. Rows are
// packed without padding: (80, 2) in a picture 160 wide starts at byte (2 * 160 + 80) * 4 = 1600.
const unsigned char* pixel(const Image& image, std::pair<int, int> at) {
    // Checking x as well as y matters, because an x past the right edge would otherwise quietly
    // read a pixel of the next row.
    if (at.first < 0 || at.first >= image.width || at.second < 0 || at.second >= image.height)
        throw std::out_of_range("Point outside the picture: " + std::to_string(at.first) + "," +
                                std::to_string(at.second));
    return image.rgba.data() + (static_cast<std::size_t>(at.second) * image.width + at.first) * 4;
}

// Weighs the stored bytes with the Rec. 709 factors, which add up to 1, so results run from 0 to
// 255 and a grey of 100 gives 100. The margins of 25 in the tests are in this unit.
float luminance(const Image& image, std::pair<int, int> at) {
    const unsigned char* p = pixel(image, at);
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

// The picture goes through the screenshot file and back, so a comparison covers the read-back and
// the image writer too. The file must be complete when drawSceneFrame returns, as it is loaded at
// once.
Image draw(Renderer& renderer, const SmallScene& scene, const std::filesystem::path& shot, const UiMesh* ui = nullptr) {
    drawSceneFrame(renderer, width, height, scene.frame(), ui, -1, shot);
    return loadImage(shot);
}

// Per channel within 2 of the committed picture on all but under 0.1% of the pixels.
void expectMatchesGolden(const Image& picture) {
    const Image expected = loadImage(golden);
    // These checks come before the loop because it indexes both pictures by the size of the
    // committed one. In a helper a failed ASSERT returns from the helper alone; the calling test
    // runs on, marked as failed.
    ASSERT_EQ(expected.width, width);
    ASSERT_EQ(expected.height, height);
    ASSERT_EQ(picture.rgba.size(), expected.rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(expected.rgba[i + c] - picture.rgba[i + c]) > 2) {
                ++differing;
                // Leaving at the first channel that is off counts a pixel once, however many of
                // its channels differ.
                break;
            }
    // The limit is 0.001 * 160 * 120 = 19.2, so 19 differing pixels pass and 20 fail.
    EXPECT_LT(static_cast<double>(differing), 0.001 * width * height);
}

// The small scene with a UI box over its top left corner.
UiMesh uiBox() {
    UiMesh ui;
    // Both texture corners are the same point, so the whole box samples a single spot and gets one
    // flat colour. The tests look at pixel (10, 8), which lies inside it.
    ui.quad(4, 4, 20, 10, {1, 1, 1, 0.75f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    return ui;
}

TEST_P(SceneFrameOnLavapipe, TheSmallSceneShowsSkyShadowLitSidesAndTheLight) {
    // Without a window the renderer draws to files alone. The parameter switches the validation
    // layer, and the closing 0 selects full-scene mode; a renderer made with 1 refuses scene
    // frames.
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    const uint32_t grid = registerSceneMesh(renderer, gridMesh(2, 2));
    const uint32_t box = registerSceneMesh(renderer, unitBoxMesh());
    SmallScene scene(grid, box);
    const Image picture = draw(renderer, scene, root / "scene.png");
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    // Starting at byte 3 and stepping by 4 visits the alpha of each pixel: the finished picture
    // must be opaque even where only sky was drawn.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) ASSERT_EQ(picture.rgba[i], 255);

    // Sky above the horizon: blue over red, bright.
    const unsigned char* sky = pixel(picture, {width / 2, 2});
    // The camera looks down 1.7 over 7.2 units, about 13 degrees, and sees 22.5 degrees to either
    // side of that. The horizon is therefore near row 26, and row 2 is clear sky.
    EXPECT_GT(sky[2], sky[0] + 20);
    EXPECT_GT(sky[2], 150);
    // The grid in the box's shadow is darker than the grid in the sun.
    const float shaded = luminance(picture, pixelOf(scene, {0.9f, 0, -0.2f}));
    // The sun direction points towards the sun. From (0.9, 0, -0.2) it enters the box at x 0.5,
    // having climbed to y 0.47 with z at 0, so that spot is shaded. From (2, 0, 1.5) it has
    // climbed to 1.75 by x 0.5, above the box.
    const float sunny = luminance(picture, pixelOf(scene, {2.0f, 0, 1.5f}));
    EXPECT_LT(shaded + 25, sunny);
    // The box's sunlit +z face is brighter than its +x face, which faces away from the sun.
    const float lit = luminance(picture, pixelOf(scene, {0, 0.5f, 0.5f}));
    // The sun's direction has x -0.6 and z 0.3, so its dot product with the +x normal is negative
    // and with the +z normal positive.
    const float unlit = luminance(picture, pixelOf(scene, {0.5f, 0.5f, 0}));
    EXPECT_LT(unlit + 25, lit);
    // Red box: its lit face is red above green and blue.
    const unsigned char* face = pixel(picture, pixelOf(scene, {0, 0.5f, 0.5f}));
    EXPECT_GT(face[0], face[1] + 30);

    // The blue point light brightens the grid under it, and only near it.
    SmallScene dark = scene;
    // The copy keeps camera, draws and sun, so the light is the one difference between the two
    // pictures.
    dark.lights.clear();
    const Image unlitPicture = draw(renderer, dark, root / "dark.png");
    const auto underLight = pixelOf(scene, {-1.6f, 0, 1.6f});
    EXPECT_GT(pixel(picture, underLight)[2], pixel(unlitPicture, underLight)[2] + 20);
    const auto farAway = pixelOf(scene, {1.5f, 0, -3.5f});
    // The far point is about 6 units from the light, well past its radius of 2.5. The 2 allows for
    // rounding.
    EXPECT_NEAR(pixel(picture, farAway)[2], pixel(unlitPicture, farAway)[2], 2);
}

TEST_P(SceneFrameOnLavapipe, TheSmallSceneMatchesTheCommittedPictureWithTheUiOnTop) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    // C++ leaves open which argument is evaluated first, so either mesh may be registered first.
    // That does no harm, as each handle still reaches its own parameter.
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    const UiMesh ui = uiBox();
    const Image picture = draw(renderer, scene, root / "scene.png", &ui);
    // The UI box covers the scene at its blend, top left.
    const unsigned char* box = pixel(picture, {10, 8});
    // White at alpha 0.75 adds 0.75 * 255 = 191 by itself, so this holds even over a black scene.
    EXPECT_GT(box[0], 190);
    EXPECT_GT(box[1], 190);

    expectMatchesGolden(picture);
    // A second frame draws the same picture.
    EXPECT_EQ(draw(renderer, scene, root / "again.png", &ui).rgba, picture.rgba);
}

TEST_P(SceneFrameOnLavapipe, TheOverviewHoldsTheFarthestDepthOfEachBlockAfterTheNextWait) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    // A reference into the renderer's internals, so each check below sees the values current at
    // that moment without fetching them again.
    const std::vector<float>& overview = RendererAccess::impl(renderer).scene.overview;
    drawSceneFrame(renderer, width, height, scene.frame(), nullptr, -1, {});
    // The first frame has only requested its read-back. The values arrive when the next frame
    // waits for it, which is why the same scene is drawn twice.
    EXPECT_TRUE(overview.empty());
    drawSceneFrame(renderer, width, height, scene.frame(), nullptr, -1, {});
    ASSERT_EQ(overview.size(), std::size_t{width / 4} * (height / 4));
    // Maps a world point to its block, stored row by row with 40 blocks to a row: pixel (81, 50)
    // is in column 20 of row 12, index 12 * 40 + 20 = 500.
    const auto block = [&](Vec3 p) {
        const auto [x, y] = pixelOf(scene, p);
        return overview[static_cast<std::size_t>(y / 4) * (width / 4) + x / 4];
    };
    // The sky is at the far plane; the box's front is nearer than the grid behind it.
    EXPECT_EQ(overview[0], 1.0f);
    EXPECT_LT(block({0, 0.5f, 0.5f}), block({-1.5f, 0, -3.5f}));
    // The point is about 11.2 units along the view. With near at 0.1 and far at 100 the usual
    // perspective depth there is about 0.992, close to the sky's 1 but below it. Depths bunch up
    // near 1, so the bounds are tight.
    EXPECT_GT(block({-1.5f, 0, -3.5f}), 0.9f);
    EXPECT_LT(block({-1.5f, 0, -3.5f}), 1.0f);
    // A resize forgets a pending read-back of the old size.
    drawSceneFrame(renderer, 80, 60, scene.frame(), nullptr, -1, {});
    // A frame of 80 x 60 has 20 x 15 = 300 blocks, but those are not due yet, so the 1200 values
    // read earlier stay in place.
    EXPECT_EQ(overview.size(), std::size_t{width / 4} * (height / 4));
}

TEST_P(SceneFrameOnLavapipe, OutlinesRingTheirDrawAndVolumesTintTheFrame) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    const Image plain = draw(renderer, scene, root / "plain.png");
    SmallScene marked = scene;
    marked.draws[1].flags |= drawOutlined;
    // Packed with alpha in the top byte, then blue, green and red: ff, 00, ff, ff.
    marked.draws[1].outlineColour = 0xff00ffff;  // yellow
    ColliderVolume volume;
    volume.shape.size = {0.5f, 0.5f, 0.5f};
    volume.centre = {-2.5f, 0.5f, -1.5f};
    volume.colour = {0, 1, 0, 1};
    marked.settings.volumes = {volume};
    marked.settings.volumeOpacity = 1;
    const Image picture = draw(renderer, marked, root / "marked.png");

    // Yellow appears only in a ring around the box's picture, never inside it.
    int left = width, right = 0, top = height, bottom = 0;
    for (const float x : {-0.5f, 0.5f})
        for (const float y : {0.0f, 1.0f})
            for (const float z : {-0.5f, 0.5f}) {
                const auto [px, py] = pixelOf(scene, {x, y, z});
                // Projecting the eight corners and taking the extremes gives the rectangle that
                // encloses the box in the picture. This works because a box in front of the eye
                // projects to the hull of its corners.
                left = std::min(left, px), right = std::max(right, px), top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    int yellow = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixel(picture, {x, y});
            // The outline may be blended at its edges, so near-yellow counts as well. The grey
            // grid, the red box and the green volume all miss at least one of these limits.
            if (p[0] < 230 || p[1] < 230 || p[2] > 40) continue;
            ++yellow;
            // The rectangle widened by 4 pixels bounds the ring from outside; the comparison of
            // the face with the plain picture covers the inside.
            EXPECT_TRUE(x >= left - 4 && x <= right + 4 && y >= top - 4 && y <= bottom + 4) << x << "," << y;
        }
    // Without a minimum the loop above would also pass on a picture that has no outline at all.
    EXPECT_GT(yellow, 40);
    const auto face = pixelOf(scene, {0, 0.5f, 0.5f});
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pixel(picture, face)[c], pixel(plain, face)[c]);

    // The scene alone, without outline, volumes and UI, goes to the second screenshot.
    SceneFrame withSceneShot = marked.frame();
    // One frame then writes two files: this one with the scene alone and the shot passed to
    // drawSceneFrame with everything on top.
    withSceneShot.sceneScreenshot = root / "scene-only.png";
    UiMesh ui;
    ui.quad(4, 4, 20, 10, {1, 1, 1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f});
    drawSceneFrame(renderer, width, height, withSceneShot, &ui, -1, root / "whole.png");
    EXPECT_EQ(loadImage(root / "scene-only.png").rgba, plain.rgba);
    const Image whole = loadImage(root / "whole.png");
    // The two pointers delimit the pixel's four bytes. This box is opaque, unlike the one in
    // uiBox, so the result is exact white whatever lies beneath.
    EXPECT_EQ(std::vector<unsigned char>(pixel(whole, {10, 8}), pixel(whole, {10, 8}) + 4),
              (std::vector<unsigned char>{255, 255, 255, 255}));
    EXPECT_EQ(whole.rgba[(static_cast<std::size_t>(face.second) * width + face.first) * 4], pixel(picture, face)[0]);

    // The volume tints the grid around its centre green.
    const auto inside = pixelOf(scene, volume.centre);
    // Green laid over the grey grid takes red away while leaving green at least as strong, so a
    // drop in red with no drop in green tells a tint from mere darkening.
    EXPECT_LT(pixel(picture, inside)[0] + 20, pixel(plain, inside)[0]);
    EXPECT_GE(pixel(picture, inside)[1], pixel(plain, inside)[1]);
    // Away from both, the frame is unchanged.
    const auto away = pixelOf(scene, {1.5f, 0, -3.5f});
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pixel(picture, away)[c], pixel(plain, away)[c]);
}

TEST_P(SceneFrameOnLavapipe, EveryLightOfAManyWordGridLightsTheGridUnderIt) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    // Removing the last draw takes the box away, so it can neither hide a sampled spot nor shade
    // one.
    scene.draws.pop_back();
    // A weak sun leaves room above the dark picture, so the added blue is not lost by clipping at
    // 255.
    scene.settings.sunIntensity = 0.2f;
    scene.lights.clear();
    const Image dark = draw(renderer, scene, root / "dark.png");
    // 40 small lights over the grid fill two words of each cell; each reaches only its own spot.
    for (int i = 0; i < 40; ++i)
        scene.lights.push_back(
            {{-3.0f + (i % 8) * 0.85f, 0.15f, -2.5f + (i / 8) * 0.9f}, 0.45f, {0.2f, 0.4f, 1}, 3, {0, 0, -1}, -1, -1});
    // Light 13 sits in column 5 of row 1, at x -3 + 5 * 0.85 = 1.25 and z -2.5 + 0.9 = -1.6. At
    // height 0.15 a radius of 0.45 covers a disc of 0.424 on the grid, just under half the spacing
    // of 0.85, so neighbours do not overlap.
    const Image lit = draw(renderer, scene, root / "lit.png");
    for (const Light& light : scene.lights) {
        const auto under = pixelOf(scene, {light.position.x, 0, light.position.z});
        EXPECT_GT(pixel(lit, under)[2], pixel(dark, under)[2] + 10) << light.position.x << "," << light.position.z;
    }
    // Between the lights the grid stays as it was.
    const auto between = pixelOf(scene, {-2.575f, 0, -2.05f});
    // This point is midway between lights 0, 1, 8 and 9, about 0.64 from each and so out of their
    // reach.
    EXPECT_NEAR(pixel(lit, between)[2], pixel(dark, between)[2], 2);
}

using testing::shifted;

TEST_P(SceneFrameOnLavapipe, SkinnedDrawsArePosedByTheirPalette) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    const Mesh box = unitBoxMesh();
    // Every vertex follows joint 1 fully.
    const std::vector<JointWeights> skin(box.vertices.size(), JointWeights{{0, 1, 0, 0}, {0, 1, 0, 0}});
    // Only the box gets a skin; the grid stays rigid, which the last case below depends on.
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, box, skin));
    const std::vector<Joint> palette = {shifted(0), shifted(1.5f)};
    scene.draws[1].palette = palette;
    const Image picture = draw(renderer, scene, root / "skinned.png");
    // Joint 1 shifts by 1.5 along x, so the probes of the unskinned scene move along: the face
    // from x 0 to 1.5 and the shaded grid spot from 0.9 to 2.4.
    const auto moved = pixelOf(scene, {1.5f, 0.5f, 0.5f});
    const auto restingPlace = pixelOf(scene, {0, 0.5f, 0.5f});
    EXPECT_GT(pixel(picture, moved)[0], pixel(picture, moved)[1] + 30);
    EXPECT_LT(pixel(picture, restingPlace)[0], pixel(picture, restingPlace)[1] + 30);
    // Its shadow moves with it, off the grid at its resting place.
    EXPECT_LT(luminance(picture, pixelOf(scene, {2.4f, 0, -0.2f})) + 25,
              luminance(picture, pixelOf(scene, {-0.2f, 0, -0.2f})));

    // A palette shorter than the skin reaches is refused, and so is one on a rigid mesh.
    const std::vector<Joint> one = {shifted(0)};
    // The skin refers to joint 1, so a palette holding joint 0 alone is one entry short.
    SmallScene shortPalette = scene;
    shortPalette.draws[1].palette = one;
    SmallScene rigidWithPalette = scene;
    rigidWithPalette.draws[0].palette = palette;
    for (const SmallScene* bad : {&shortPalette, &rigidWithPalette})
        EXPECT_EQ(testing::failureOfKind<std::invalid_argument>(
                      [&] { drawSceneFrame(renderer, 8, 8, bad->frame(), nullptr, -1, {}); }),
                  "Mesh and skin palette are incompatible");
}

TEST_P(SceneFrameOnLavapipe, SkinsAreCheckedAgainstTheirMesh) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    // This grid has four vertices, so skins of three and five entries miss the count from either
    // side.
    const Mesh quad = gridMesh(2, 2);
    const JointWeights whole{{0, 0, 0, 0}, {1, 0, 0, 0}};
    struct Case {
        std::vector<JointWeights> skin;
        std::string message;
    };
    // The faulty entry comes last, so checking the first vertices alone would miss it. Weights 1.5
    // and -0.5 add up to 1 and are caught by the range check alone; 0.5 + 0.4998 and 0.5 + 0.5002
    // are each off by 0.0002, twice the tolerance.
    const std::vector<Case> cases = {
        {{whole, whole, whole}, "Skin vertex count mismatch"},
        {{whole, whole, whole, whole, whole}, "Skin vertex count mismatch"},
        {{whole, whole, whole, {{0, 1, 0, 0}, {1.5f, -0.5f, 0, 0}}}, "Invalid skin weight"},
        {{whole, whole, whole, {{0, 1, 0, 0}, {NAN, 1, 0, 0}}}, "Invalid skin weight"},
        {{whole, whole, whole, {{0, 1, 0, 0}, {0.5f, 0.4998f, 0, 0}}}, "Unnormalized skin weights"},
        {{whole, whole, whole, {{0, 1, 0, 0}, {0.5f, 0.5002f, 0, 0}}}, "Unnormalized skin weights"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testing::failureOfKind<std::invalid_argument>([&] { registerSceneMesh(renderer, quad, c.skin); }),
                  c.message);
    Mesh noTriangles = quad;
    // Dropping one index leaves a count that three does not divide. The skin passed with it is
    // valid, so the mesh is what gets refused.
    noTriangles.indices.pop_back();
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>(
                  [&] { registerSceneMesh(renderer, noTriangles, std::vector<JointWeights>(4, whole)); }),
              "Mesh must contain valid indexed triangles");
    // Within 0.0001 of 1 is normalised.
    const std::vector<JointWeights> near(4, JointWeights{{0, 3, 0, 0}, {0.5f, 0.50009f, 0, 0}});
    // The weights add up to 1.00009. Joint 3 is accepted here because no palette is known at
    // registration; its length is checked when a draw uses it.
    EXPECT_NO_THROW(registerSceneMesh(renderer, quad, near));
}

// The include supplies the initialiser, the compiled shader as 32-bit words.
constexpr uint32_t paintFragment[] = {
#include "paint.frag.inc"
};
constexpr uint32_t plainSkyFragment[] = {
#include "plain_sky.frag.inc"
};

// Each call makes a new program object, so two calls with the same cull mode still give two
// distinct programs.
std::shared_ptr<const EffectProgram> paintProgram(uint32_t cull) {
    auto program = std::make_shared<EffectProgram>();
    program->name = "paint";
    program->shaders = {{"projectSurface", {std::begin(paintFragment), std::end(paintFragment)}},
                        {"projectSky", {std::begin(plainSkyFragment), std::end(plainSkyFragment)}}};
    // A frame must pass exactly this many values: the surface shader shows the first and the sky
    // shader the second.
    program->parameterCount = 2;
    program->cull = cull;
    return program;
}

TEST_P(SceneFrameOnLavapipe, AnEffectPaintsItsMaterialsAndSkyFromItsParameters) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    // Material 0 puts the box under the effect, while the floor keeps the default and with it the
    // scene's own shading.
    scene.draws[1].effectMaterial = 0;
    const auto face = pixelOf(scene, {0, 0.5f, 0.5f});
    const auto ground = pixelOf(scene, {2.0f, 0, 1.5f});
    for (const uint32_t cull : {uint32_t{effectCullNone}, uint32_t{effectCullBack}}) {
        SCOPED_TRACE(cull);
        SceneFrame frame = scene.frame();
        frame.effect = {paintProgram(cull), {{0, 1, 0, 1}, {1, 0, 1, 1}}};
        drawSceneFrame(renderer, width, height, frame, nullptr, -1, root / "green.png");
        const Image green = loadImage(root / "green.png");
        EXPECT_GT(pixel(green, face)[1], pixel(green, face)[0] + 100);
        EXPECT_GT(pixel(green, face)[1], pixel(green, face)[2] + 100);
        // The sky is the second value; the grid keeps its own material.
        EXPECT_GT(pixel(green, {width / 2, 2})[0], pixel(green, {width / 2, 2})[1] + 100);
        EXPECT_GT(pixel(green, {width / 2, 2})[2], pixel(green, {width / 2, 2})[1] + 100);
        // The floor's tint has equal red, green and blue, so near-equal channels show that the
        // effect left it alone.
        EXPECT_NEAR(pixel(green, ground)[0], pixel(green, ground)[1], 12);
        // The next frame's parameters repaint the same program.
        frame.effect.parameters[0] = {0, 0, 1, 1};
        drawSceneFrame(renderer, width, height, frame, nullptr, -1, root / "blue.png");
        const Image blue = loadImage(root / "blue.png");
        EXPECT_GT(pixel(blue, face)[2], pixel(blue, face)[1] + 100);
    }
    SceneFrame mismatched = scene.frame();
    // One value is passed to a program that declares two.
    mismatched.effect = {paintProgram(effectCullNone), {{0, 1, 0, 1}}};
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>(
                  [&] { drawSceneFrame(renderer, width, height, mismatched, nullptr, -1, {}); }),
              "Shader parameters do not match the program");
    // Reloading the pipelines drops the built effects, which are built again on use.
    RendererAccess::impl(renderer).loadPipelines();
    EXPECT_TRUE(RendererAccess::impl(renderer).scene.effects.empty());
    SceneFrame again = scene.frame();
    again.effect = {paintProgram(effectCullNone), {{0, 1, 0, 1}, {1, 0, 1, 1}}};
    drawSceneFrame(renderer, width, height, again, nullptr, -1, root / "again.png");
    EXPECT_GT(pixel(loadImage(root / "again.png"), face)[1], pixel(loadImage(root / "again.png"), face)[0] + 100);
}

constexpr uint32_t noShadowVertex[] = {
#include "no_shadow.vert.inc"
};

TEST_P(SceneFrameOnLavapipe, AnEffectsShadowStageReplacesTheSunsViewOfItsMaterialsOnly) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    const auto shadowed = pixelOf(scene, {0.9f, 0, -0.2f});
    const auto face = pixelOf(scene, {0, 0.5f, 0.5f});
    const float shaded = luminance(draw(renderer, scene, root / "plain.png"), shadowed);
    auto program = std::make_shared<EffectProgram>();
    // With this one stage supplied, the surface and the sky fall back to the scene's own shaders.
    program->shaders = {{"projectVertexShadowRigid", {std::begin(noShadowVertex), std::end(noShadowVertex)}}};
    struct Case {
        int32_t material;
        uint32_t cull;
        bool castsShadow;
    };
    // Material -1 leaves the box outside the effect, so its shadow must survive even though the
    // frame carries the program. Material 0 loses the shadow under either cull mode.
    for (const Case c :
         {Case{-1, effectCullNone, true}, Case{0, effectCullNone, false}, Case{0, effectCullBack, false}}) {
        SCOPED_TRACE(c.material * 10 + static_cast<int>(c.cull));
        // Copying gives each case a program of its own, so setting the cull mode does not alter
        // one that an earlier case has drawn with.
        auto culled = std::make_shared<EffectProgram>(*program);
        culled->cull = c.cull;
        SmallScene effectScene = scene;
        effectScene.draws[1].effectMaterial = c.material;
        SceneFrame frame = effectScene.frame();
        frame.effect = {culled, {}};
        drawSceneFrame(renderer, width, height, frame, nullptr, -1, root / "effect.png");
        const Image picture = loadImage(root / "effect.png");
        if (c.castsShadow)
            EXPECT_NEAR(luminance(picture, shadowed), shaded, 3);
        else
            EXPECT_GT(luminance(picture, shadowed), shaded + 25);
        // The box itself is still drawn red by the scene's own stages.
        EXPECT_GT(pixel(picture, face)[0], pixel(picture, face)[1] + 30);
    }
}

constexpr uint32_t inputSurfaceFragment[] = {
#include "input_surface.frag.inc"
};

TEST_P(SceneFrameOnLavapipe, AnEffectsMaterialsReadTheSlotImageItsStepWroteTheFrameBefore) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    scene.draws[1].effectMaterial = 0;
    const auto face = pixelOf(scene, {0, 0.5f, 0.5f});
    auto program = std::make_shared<EffectProgram>();
    // A step fills "tint" with the second parameter; the box's surface shows "tint".
    program->shaders = {{"projectSurface", {std::begin(inputSurfaceFragment), std::end(inputSurfaceFragment)}},
                        {"fill", {std::begin(plainSkyFragment), std::end(plainSkyFragment)}}};
    // The image is named once here and then referred to by name, as the step's target and as the
    // input that the material reads.
    program->images = {{"tint", 4, 4, 0}};
    program->steps = {{"fill", {}, "tint"}};
    program->inputs = {"tint"};
    program->parameterCount = 2;
    SceneFrame frame = scene.frame();
    frame.effect = {program, {{0, 0, 0, 1}, {0, 1, 0, 1}}};
    drawSceneFrame(renderer, width, height, frame, nullptr, -1, root / "first.png");
    // The first frame reads the slot's cleared image, black under the post-processing.
    const unsigned char* dark = pixel(loadImage(root / "first.png"), face);
    EXPECT_LT(std::max({dark[0], dark[1], dark[2]}), 40);
    // The second frame still shows green, written by the first, although its own step now writes
    // blue; the third shows that blue. The surface thus reads the image before the step of the
    // same frame refills it.
    frame.effect.parameters[1] = {0, 0, 1, 1};
    drawSceneFrame(renderer, width, height, frame, nullptr, -1, root / "second.png");
    const Image second = loadImage(root / "second.png");
    EXPECT_GT(pixel(second, face)[1], pixel(second, face)[0] + 100);
    EXPECT_GT(pixel(second, face)[1], pixel(second, face)[2] + 100);
    drawSceneFrame(renderer, width, height, frame, nullptr, -1, root / "third.png");
    const Image third = loadImage(root / "third.png");
    EXPECT_GT(pixel(third, face)[2], pixel(third, face)[1] + 100);
}

TEST_P(SceneFrameOnLavapipe, SceneInputsAreChecked) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    Mesh pastTheEnd = gridMesh(2, 2);
    // The four vertices have indices 0 to 3, so 4 is the smallest index out of range.
    pastTheEnd.indices[2] = 4;
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>([&] { registerSceneMesh(renderer, pastTheEnd); }),
              "Mesh must contain valid indexed triangles");
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 5}, {16385, 4}})
        EXPECT_EQ(testing::failureOfKind<std::invalid_argument>(
                      [&] { drawSceneFrame(renderer, w, h, scene.frame(), nullptr, -1, {}); }),
                  "Invalid render size");
    scene.lights[0].power = NAN;
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>(
                  [&] { drawSceneFrame(renderer, 8, 8, scene.frame(), nullptr, -1, {}); }),
              "Non-finite light");
    // A draw naming a texture that does not exist records nothing, and the next frame draws.
    SmallScene untextured = scene;
    // The copy still holds the non-finite light, which would be refused with another error, so it
    // has to go for the texture to be what fails.
    untextured.lights.clear();
    untextured.draws[1].texture = 7;
    EXPECT_THROW(drawSceneFrame(renderer, 8, 8, untextured.frame(), nullptr, -1, {}), std::out_of_range);
    untextured.draws[1].texture = -3;
    EXPECT_THROW(drawSceneFrame(renderer, 8, 8, untextured.frame(), nullptr, -1, {}), std::out_of_range);
    // Scene frames and UI frames take turns.
    renderer.frame(8, 8, nullptr, -1, root / "ui.png");
    scene.lights.clear();
    // Drawing after all these refusals shows that none of them left the renderer unusable.
    EXPECT_NO_THROW(drawSceneFrame(renderer, 8, 8, scene.frame(), nullptr, -1, root / "scene.png"));

    Renderer uiOnly(nullptr, sceneAssets, GetParam(), 1);
    EXPECT_EQ(
        testing::failureOfKind<std::logic_error>([&] { drawSceneFrame(uiOnly, 8, 8, scene.frame(), nullptr, -1, {}); }),
        "Scene frames need a renderer made in full-scene mode.");
}

class SceneFrameOnAWindow : public testing::XvfbDisplay {
protected:
    void SetUp() override {
        // The display is set up first, since creating the window needs an X server to connect to.
        XvfbDisplay::SetUp();
        const std::string driver = testing::lavapipeDriverFile();
        // A fatal failure in SetUp makes googletest skip the test body. The driver path must be
        // set before the renderer starts Vulkan, as the loader reads the variable while looking
        // for drivers.
        ASSERT_FALSE(driver.empty()) << "lavapipe is not installed; ./test.sh installs it";
        ::setenv("VK_ICD_FILENAMES", driver.c_str(), 1);
        ::unsetenv("VK_LAYER_PATH");
    }
};

TEST_F(SceneFrameOnAWindow, TheSmallSceneIsPresentedAndItsScreenshotMatchesTheCommittedPicture) {
    Window window(width, height, "Scene", false);
    // The committed picture has a fixed size, so a framebuffer scaled by the display would make
    // the later comparison meaningless.
    ASSERT_EQ(window.framebufferWidth(), width);
    ASSERT_EQ(window.framebufferHeight(), height);
    const NativeWindow native = window.nativeHandle();
    // Declared after the window, the renderer is destroyed before it, so its surface never
    // outlives the window it presents to.
    Renderer renderer(&native, sceneAssets, true, 0);
    SmallScene scene(registerSceneMesh(renderer, gridMesh(2, 2)), registerSceneMesh(renderer, unitBoxMesh()));
    const UiMesh ui = uiBox();
    for (int i = 0; i < 3; ++i) drawSceneFrame(renderer, width, height, scene.frame(), &ui, -1, {});
    // Draws naming a missing texture fail before a swapchain image is taken, so none is held.
    SmallScene untextured = scene;
    untextured.draws[0].texture = 5;
    // Several failures in a row would use up the few swapchain images if each kept one; the draw
    // that follows could then not get any.
    for (int i = 0; i < 4; ++i)
        EXPECT_THROW(drawSceneFrame(renderer, width, height, untextured.frame(), &ui, -1, {}), std::out_of_range);
    expectMatchesGolden(draw(renderer, scene, root / "window.png", &ui));
}

// Each TEST_P above runs twice, with false and with true. The window test is not part of this and
// passes true itself.
INSTANTIATE_TEST_SUITE_P(SceneFrame, SceneFrameOnLavapipe, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel
