// Every message the scene path's frame preparation raises, with its exception type.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "render/scene/draws.h"
#include "render/scene/effect_checks.h"
#include "render/scene/lights.h"

namespace korvel {
namespace {

enum class Kind { invalidArgument, length };

// The outcome of one call. The default kind is also a real kind, so raised is what tells "nothing
// was thrown" from an invalid argument.
struct Raised {
    std::string message;
    Kind kind = Kind::invalidArgument;
    bool raised = false;
};

// Turns an exception into a value, copying its text before the exception object goes away. The two
// caught types are siblings under std::logic_error, so the order of the handlers does not matter.
// An exception of another type passes through and fails the test that called.
Raised run(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::invalid_argument& e) {
        return {e.what(), Kind::invalidArgument, true};
    } catch (const std::length_error& e) {
        return {e.what(), Kind::length, true};
    }
    return {};
}

SceneLimits limits() {
    SceneLimits l;
    l.maxImageDimension2D = 2048;
    // Sized in whole joints: a palette of 10 fills the range exactly and one of 11 goes over it.
    l.maxStorageBufferRange = 10 * sizeof(Joint);
    l.maxComputeWorkGroupCount[0] = l.maxComputeWorkGroupCount[1] = l.maxComputeWorkGroupCount[2] = 65535;
    return l;
}

// A small program that passes the checks as it stands. Each case takes a new copy and changes one
// thing, so the exception can only come from that change.
EffectProgram program() {
    EffectProgram p;
    p.images = {{"bloom", 512, 512, 0}};
    p.steps = {{"step", {}, "bloom"}};
    return p;
}

TEST(SceneMessagesTest, EachFaultRaisesItsMessageAndItsBoundaryPasses) {
    // Static storage lets the lambdas below use the array without capturing it.
    static const Joint joints[2] = {};
    // The fault must throw exactly this message and kind; the boundary is a close neighbour of it
    // that must not throw.
    struct Case {
        const char* message;
        Kind kind;
        std::function<void()> fault, boundary;
    };
    // The limits are tested from both sides where they are numbers. For lights, 2^32 - 32 is
    // accepted and 2^32 - 31 refused; the 64-bit literal is needed because shifting a 32-bit one
    // by 32 is undefined.
    const Case cases[] = {
        {"Non-finite light", Kind::invalidArgument,
         [] {
             Light l;
             l.power = std::numeric_limits<float>::infinity();
             checkLightFinite(l);
         },
         [] {
             Light l;
             // Still finite, as the largest float is about 3.4e38.
             l.power = 3e38f;
             checkLightFinite(l);
         }},
        {"Light index overflow", Kind::length, [] { checkLightCount((uint64_t{1} << 32) - 31); },
         [] { checkLightCount((uint64_t{1} << 32) - 32); }},
        {"Mesh and skin palette are incompatible", Kind::invalidArgument,
         [] {
             DrawItem item;
             // One joint against the 2 given for the mesh; the passing case hands over the whole
             // array of two.
             item.palette = std::span<const Joint>(joints, 1);
             checkSkinPalette(item, {{}, {}, 2, true});
         },
         [] {
             DrawItem item;
             item.palette = joints;
             checkSkinPalette(item, {{}, {}, 2, true});
         }},
        {"Visible skin palettes exceed the GPU storage binding size", Kind::length,
         [] { checkPaletteJoints(11, limits()); }, [] { checkPaletteJoints(10, limits()); }},
        {"Capture palette index overflow", Kind::length, [] { captureInstanceIndex(7, 1u << 29); },
         [] { captureInstanceIndex(7, (1u << 29) - 1); }},
        {"Too many world views", Kind::invalidArgument, [] { checkWorldViewCount(9); }, [] { checkWorldViewCount(8); }},
        {"Too many world views", Kind::invalidArgument,
         [] {
             // The same limit as in the row above, reached through prepareDraws, which shows that
             // frame preparation itself applies it.
             const Mat4 views[9];
             prepareDraws({}, {}, CameraMatrices{}, {}, views, limits());
         },
         [] {
             const Mat4 views[8];
             prepareDraws({}, {}, CameraMatrices{}, {}, views, limits());
         }},
        {"Missing image for render graph slot blur", Kind::invalidArgument,
         [] {
             EffectProgram p = program();
             p.steps[0].inputs = {"blur"};
             checkSlotImages(p);
         },
         [] { checkSlotImages(program()); }},
        {"Capture exceeds device dimensions", Kind::length,
         [] {
             EffectProgram p = program();
             p.worldViews = {{{}, {}, 2049}};
             checkCaptureSizes(p, limits());
         },
         [] {
             EffectProgram p = program();
             p.worldViews = {{{}, {}, 2048}};
             checkCaptureSizes(p, limits());
         }},
        {"Shader parameters do not match the program", Kind::invalidArgument,
         [] { checkEffectParameters(program(), 1); }, [] { checkEffectParameters(program(), 0); }},
        {"Render pass exceeds device dimensions", Kind::length,
         [] {
             EffectProgram p = program();
             // Only the height goes over 2048 while the width stays at 512, so a check of the
             // width alone would miss it.
             p.images[0].height = 2049;
             checkEffectImages(p, limits());
         },
         [] {
             EffectProgram p = program();
             p.images[0].height = 2048;
             checkEffectImages(p, limits());
         }},
        {"Light grid exceeds device dispatch dimensions", Kind::length,
         [] {
             LightGrid g;
             countLightGrid(g, 64, 64, 1);
             // Set after countLightGrid so that the call cannot replace it. The value is one more
             // than the 65535 groups that limits() allows.
             g.summaryWords = 65536;
             lightGridDispatch(g, limits());
         },
         [] {
             LightGrid g;
             countLightGrid(g, 64, 64, 1);
             g.summaryWords = 65535;
             lightGridDispatch(g, limits());
         }},
    };
    for (const Case& c : cases) {
        const Raised fault = run(c.fault);
        // These are EXPECT checks, so one failing row does not hide the rows after it.
        EXPECT_TRUE(fault.raised) << c.message;
        EXPECT_EQ(fault.message, c.message);
        EXPECT_EQ(fault.kind, c.kind) << c.message;
        EXPECT_FALSE(run(c.boundary).raised) << c.message;
    }
}

}  // namespace
}  // namespace korvel
