/*
 * Checks which effects checkEffect accepts for a device, and the message it gives for those it
 * refuses. Each table case changes a fresh copy of a valid two-step effect, and messageOf() turns
 * the outcome into text, empty when nothing was thrown. A case therefore tests its one change, and
 * the unchanged effect has to stay valid for the tables to mean anything.
 */
#include "render/scene/effect_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace korvel {
namespace {

// Sets just the limit that the image and capture checks need; the others keep their defaults.
SceneLimits device() {
    SceneLimits limits;
    limits.maxImageDimension2D = 4096;
    return limits;
}

// A two-step effect: "bright" from the scene into "half", then "blend" of "half" into "out".
EffectProgram twoSteps() {
    EffectProgram p;
    p.name = "glowing";
    p.images = {{"half", 960, 540, 0}, {"out", 1920, 1080, 0}};
    p.steps = {{"brightStep", {}, "half"}, {"blendStep", {"half"}, "out"}};
    p.inputs = {"", "half"};
    p.parameterCount = 2;
    return p;
}

// The default of two parameters matches parameterCount in twoSteps(); a different count would
// bring the parameter message in cases that test something else. Catching std::exception leaves
// the exception's type untested here.
std::string messageOf(const EffectProgram& program, std::size_t parameters = 2) {
    SceneEffect effect{std::make_shared<EffectProgram>(program), std::vector<Vec4>(parameters)};
    try {
        checkEffect(effect, device());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A change to twoSteps() and the message it brings ("" for none).
struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the tables cannot capture anything.
    void (*change)(EffectProgram&);
    std::string message;
};

void expectMessages(std::span<const Case> cases) {
    for (const Case& c : cases) {
        EffectProgram p = twoSteps();
        c.change(p);
        EXPECT_EQ(messageOf(p), c.message) << c.what;
    }
}

TEST(SceneEffectsTest, EverySlotAStepOrInputNamesNeedsAnImage) {
    const Case cases[] = {
        {"complete", [](EffectProgram&) {}, ""},
        {"output without image", [](EffectProgram& p) { p.images.pop_back(); },
         "Missing image for render graph slot out"},
        {"input without image", [](EffectProgram& p) { p.steps[1].inputs = {"quarter"}; },
         "Missing image for render graph slot quarter"},
        {"image without pixels", [](EffectProgram& p) { p.images[0].height = 0; },
         "Missing image for render graph slot half"},
        {"effect input without image", [](EffectProgram& p) { p.inputs = {"depthCopy"}; },
         "Missing image for render graph slot depthCopy"},
        {"step reading the scene colour and writing the frame",
         [](EffectProgram& p) {
             // Reading the scene colour and writing the frame need no entry in images; "out" does,
             // and has one.
             p.steps.push_back({"present", {"", "out"}, ""});
         },
         ""},
        {"step reading what it writes",
         [](EffectProgram& p) {
             p.steps[1].inputs = {"half", "out"};
         },
         "An effect step cannot read the slot it writes"},
        {"step reading nine slots", [](EffectProgram& p) { p.steps[1].inputs.assign(9, "half"); },
         "Effects take at most 8 inputs"},
        {"unused image",
         [](EffectProgram& p) {
             // An image of no pixels is refused when a step or input names it, as with "half"
             // above; nothing names this one, so it passes.
             p.images.push_back({"spare", 0, 0, 0});
         },
         ""},
    };
    expectMessages(cases);
}

TEST(SceneEffectsTest, ImagesAndCapturesMustFitTheDevice) {
    // The limit itself is allowed: 4096 passes and 4097 fails, for width and height alike.
    const Case cases[] = {
        {"image at the limit", [](EffectProgram& p) { p.images[1].width = 4096; }, ""},
        {"image too wide", [](EffectProgram& p) { p.images[1].width = 4097; }, "Render pass exceeds device dimensions"},
        {"image too high", [](EffectProgram& p) { p.images[0].height = 4097; },
         "Render pass exceeds device dimensions"},
        {"capture at the limit",
         [](EffectProgram& p) {
             p.worldViews = {{{}, {}, 4096}};
         },
         ""},
        {"capture too large",
         [](EffectProgram& p) {
             // The first view is fine and the second too large, so the check has to go past the
             // first.
             p.worldViews = {{{}, {}, 64}, {{}, {}, 4097}};
         },
         "Capture exceeds device dimensions"},
        {"capture without pixels",
         [](EffectProgram& p) {
             p.worldViews = {{{}, {}, 0}};
         },
         "Capture views need at least one pixel"},
        {"eight views", [](EffectProgram& p) { p.worldViews.resize(8); }, ""},
        {"nine views", [](EffectProgram& p) { p.worldViews.resize(9); }, "Too many world views"},
        {"eight inputs", [](EffectProgram& p) { p.inputs.resize(8); }, ""},
        {"nine inputs", [](EffectProgram& p) { p.inputs.resize(9); }, "Effects take at most 8 inputs"},
    };
    expectMessages(cases);
}

TEST(SceneEffectsTest, TheParameterBlockMatchesTheProgramAndHoldsAtMost1024Float4) {
    struct Case {
        uint32_t programCount;
        std::size_t given;
        bool accepted;
    };
    // The given count must equal the program's and be at most 1024. The pair 1025 and 1025 agrees
    // but is over the limit, and brings the same message as a mismatch.
    const Case cases[] = {{2, 2, true},       {2, 1, false},       {2, 3, false},      {0, 0, true},
                          {1024, 1024, true}, {1025, 1025, false}, {1024, 1023, false}};
    for (const Case& c : cases) {
        EffectProgram p = twoSteps();
        p.parameterCount = c.programCount;
        EXPECT_EQ(messageOf(p, c.given), c.accepted ? "" : "Shader parameters do not match the program")
            << c.programCount << " " << c.given;
    }
}

TEST(SceneEffectsTest, ASceneWithoutAProgramPassesEveryCheck) {
    // With no program there is no count to compare, so five parameters pass, even with default
    // limits.
    EXPECT_NO_THROW(checkEffect(SceneEffect{nullptr, std::vector<Vec4>(5)}, SceneLimits{}));
}

}  // namespace
}  // namespace korvel
