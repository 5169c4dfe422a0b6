// Effects' post-processing steps on lavapipe, plain and under the validation layer: steps read
// the scene colour or slot images at bindings 15-22, write slot images or the frame in place of
// post-processing, and programs are found by name in the registry.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/scene/effect_registry.h"
#include "render/image/image.h"
#include "render/renderer/renderer.h"
#include "render/renderer/access.h"
#include "render/scene/scene.h"
#include "tests/render/support/full_scene.h"
#include "tests/support/failure.h"

namespace korvel {
namespace {

using testing::sceneAssets;
using EffectStepsOnLavapipe = testing::FullSceneOnLavapipe;

// The included file supplies the words of the array, so its length is known at compile time and
// code() can deduce it.
constexpr uint32_t plainSkyFragment[] = {
#include "plain_sky.frag.inc"
};
constexpr uint32_t invertFragment[] = {
#include "invert.frag.inc"
};
constexpr uint32_t secondInputFragment[] = {
#include "second_input.frag.inc"
};

template <std::size_t n>
std::vector<uint32_t> code(const uint32_t (&words)[n]) {
    return {std::begin(words), std::end(words)};
}

// A sky of the second parameter, and the given steps over it.
std::shared_ptr<EffectProgram> skyProgram(std::vector<EffectStep> steps, std::vector<EffectImage> images = {}) {
    auto program = std::make_shared<EffectProgram>();
    program->name = "steps";
    // A step finds its shader by its own name in this list, so "invert" and "secondInput" must
    // match the step names the tests use. Shaders that no step names do no harm.
    program->shaders = {{"projectSky", code(plainSkyFragment)},
                        {"invert", code(invertFragment)},
                        {"secondInput", code(secondInputFragment)}};
    program->steps = std::move(steps);
    program->images = std::move(images);
    // Must equal the number of parameters in skyFrame(), or the frame is refused.
    program->parameterCount = 2;
    return program;
}

// The sky colour is the second parameter, which the sky shader shows; the first one just fills its
// place in the block.
SceneFrame skyFrame(std::shared_ptr<const EffectProgram> program, Vec4 sky) {
    SceneFrame frame;
    frame.effect = {std::move(program), {{0, 0, 0, 1}, sky}, {}};
    return frame;
}

std::array<int, 3> colourAt(const Image& image, int x, int y) {
    // Four bytes per pixel, row after row; alpha is left out. The cast comes first so that the
    // product is computed in std::size_t, not int. In a picture 48 wide, pixel (2, 1) starts at
    // byte (48 + 2) * 4 = 200.
    const unsigned char* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2]};
}

// Every pixel of the picture has the colour.
void expectEverywhere(const Image& image, std::array<int, 3> colour) {
    // Samples three corners and the centre, which stand for the whole picture because the skies
    // drawn here are of one colour.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {image.width - 1, 0}, {image.width / 2, image.height / 2}, {0, image.height - 1}})
        EXPECT_EQ(colourAt(image, x, y), colour) << x << "," << y;
}

TEST_P(EffectStepsOnLavapipe, AFrameStepTakesThePlaceOfPostProcessingAtEverySize) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    // Inverting the sky (1, 0, 1) gives (0, 1, 0), so exactly 0, 255, 0 is expected: no tone
    // mapping may touch what the step wrote.
    SceneFrame frame = skyFrame(skyProgram({{"invert", {""}, ""}}), {1, 0, 1, 1});
    frame.sceneScreenshot = root / "scene.png";
    // A resize remakes the scene colour the step reads.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{48, 32}, {20, 30}}) {
        SCOPED_TRACE(w);
        drawSceneFrame(renderer, w, h, frame, nullptr, -1, root / "frame.png");
        const Image picture = loadImage(root / "frame.png");
        ASSERT_EQ(picture.width, w);
        expectEverywhere(picture, {0, 255, 0});
        // The scene screenshot shows the step's output too, not the sky before it.
        expectEverywhere(loadImage(root / "scene.png"), {0, 255, 0});
    }
    // Without the effect, post-processing tone-maps the same sky instead.
    frame.effect = {};
    // Same size and sky parameters aside, the effect is gone, so this picture comes from
    // post-processing. The test asks merely that it differ from the step's green.
    drawSceneFrame(renderer, 20, 30, frame, nullptr, -1, root / "post.png");
    EXPECT_NE(colourAt(loadImage(root / "post.png"), 10, 15), (std::array<int, 3>{0, 255, 0}));
}

TEST_P(EffectStepsOnLavapipe, StepsWriteSlotImagesThatLaterStepsReadAsInputs) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    // The scene colour turned over into "turned", which the frame shows through binding 16.
    const auto program = skyProgram({{"invert", {""}, "turned"}, {"secondInput", {"", "turned"}, ""}},
                                    {{"turned", 16, 16, 0}, {"unused", 4, 4, 0}});
    // From here on the frames carry no program, just this name, which is looked up when a frame is
    // drawn.
    registerEffect("turning", program);
    SceneFrame frame;
    // Each expected colour is the sky inverted once, so a last step that showed its first input,
    // the scene colour, would fail. "turned" is 16 x 16 and still has to fill the 40 x 24 frame.
    for (const auto& [sky, shown] : std::vector<std::pair<Vec4, std::array<int, 3>>>{
             {{1, 0, 1, 1}, {0, 255, 0}}, {{0, 1, 1, 1}, {255, 0, 0}}, {{0, 0, 0, 1}, {255, 255, 255}}}) {
        frame.effect = {nullptr, {{0, 0, 0, 1}, sky}, "turning"};
        drawSceneFrame(renderer, 40, 24, frame, nullptr, -1, root / "frame.png");
        expectEverywhere(loadImage(root / "frame.png"), shown);
    }
    // One record per program, built on first use.
    EXPECT_EQ(RendererAccess::impl(renderer).scene.effects.size(), 1u);
    // Registering null under a name removes it. The frame still asks for "turning", so drawing it
    // now fails even though the renderer drew that effect before.
    registerEffect("turning", nullptr);
    EXPECT_EQ(findEffect("turning"), nullptr);
    EXPECT_EQ(testing::failureOfKind<std::invalid_argument>(
                  [&] { drawSceneFrame(renderer, 40, 24, frame, nullptr, -1, {}); }),
              "Unknown effect turning");
}

TEST_P(EffectStepsOnLavapipe, EffectsTheDeviceOrTheProgramCannotTakeAreRefusedAndLaterFramesDraw) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    struct Case {
        const char* what;
        std::shared_ptr<EffectProgram> program;
        std::size_t parameters;
        std::string message;
    };
    // Each program breaks one rule. "blur" is missing from the shaders of skyProgram(), and three
    // parameters are given where the program takes two.
    const Case cases[] = {
        {"image past the device", skyProgram({{"invert", {""}, "big"}}, {{"big", 1u << 20, 4, 0}}), 2,
         "Render pass exceeds device dimensions"},
        {"slot without image", skyProgram({{"invert", {"missing"}, ""}}), 2,
         "Missing image for render graph slot missing"},
        {"parameters of another program", skyProgram({{"invert", {""}, ""}}), 3,
         "Shader parameters do not match the program"},
        {"step without shader", skyProgram({{"blur", {""}, ""}}), 2, "Missing shader for effect step blur"},
    };
    // All the cases share one renderer, so each also shows that the refusal before it left the
    // renderer able to check the next frame. Their exception types differ, hence std::exception.
    for (const Case& c : cases) {
        SceneFrame frame;
        frame.effect = {c.program, std::vector<Vec4>(c.parameters), {}};
        EXPECT_EQ(
            testing::failureOfKind<std::exception>([&] { drawSceneFrame(renderer, 16, 16, frame, nullptr, -1, {}); }),
            c.message)
            << c.what;
    }
    // The loop compares messages alone; this pins the type for the image that is too large.
    EXPECT_THROW(drawSceneFrame(renderer, 16, 16, skyFrame(cases[0].program, {}), nullptr, -1, {}), std::length_error);
    // After five refused frames the same renderer must still draw correctly: (0, 0, 1) inverted is
    // yellow.
    drawSceneFrame(renderer, 16, 16, skyFrame(skyProgram({{"invert", {""}, ""}}), {0, 0, 1, 1}), nullptr, -1,
                   root / "after.png");
    expectEverywhere(loadImage(root / "after.png"), {255, 255, 0});
}

// Runs every test twice, with the flag that GetParam() passes to the Renderer off and then on.
INSTANTIATE_TEST_SUITE_P(EffectSteps, EffectStepsOnLavapipe, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel
