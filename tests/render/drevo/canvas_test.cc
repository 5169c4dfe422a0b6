#include "render/drevo/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/ryx/clip_scope.h"
#include "tests/render/support/calyvane_fixture.h"
#include "tests/support/failure.h"

namespace drevo {
namespace {

using korvel::testing::failureOf;
using korvel::testing::failureOfKind;

class CanvasTest : public korvel::testing::CalyvaneFixture {
protected:
    void SetUp() override { create(64, 65536); }

    // A canvas whose font keys are the pixel size in 1/64 pixel; it records each size asked.
    Canvas canvas(float scale = 1, float themeScale = 1) {
        korvel::Theme theme;
        theme.scale = themeScale;
        return Canvas(
            instance,
            [this](float px, std::uint32_t style) {
                sizes.push_back(px);
                return static_cast<std::uint32_t>(std::lround(px * 64)) | style << 16;
            },
            theme, scale);
    }

    // The glyph boxes of the frame's only text item.
    std::vector<CalyvaneRect> glyphBoxes() {
        const CalyvaneFrame frame = end();
        std::vector<CalyvaneRect> boxes;
        for (std::uint64_t i = 0; i < frame.glyphCount; ++i) boxes.push_back(frame.glyphs[i].box);
        return boxes;
    }

    std::vector<float> sizes;
};

TEST_F(CanvasTest, ConstructionNeedsAnInstanceAFontKeyAndAScale) {
    const korvel::Theme theme;
    const FontKeyFunction key = [](float, std::uint32_t) { return 64u; };
    EXPECT_EQ(failureOf([&] { Canvas(nullptr, key, theme, 1); }), "Invalid Calyvane instance");
    EXPECT_EQ(failureOf([&] { Canvas(nullptr, nullptr, theme, 0); }), "Invalid Calyvane instance");
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(failureOf([&] { Canvas(instance, key, theme, scale); }), "Invalid Drevo canvas") << scale;
    }
    EXPECT_EQ(failureOf([&] { Canvas(instance, nullptr, theme, 1); }), "Invalid Drevo canvas");
}

TEST_F(CanvasTest, PixelSizesSnapToQuartersWithinTheirRange) {
    struct Case {
        float size, scale, themeScale, px;
    } cases[] = {{13, 1, 1.1f, 14.25f}, {1000, 1, 1.6f, 512}, {0.1f, 1, 1, 1}, {10, 1.5f, 1, 15}, {10.1f, 1, 1, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(canvas(c.scale, c.themeScale).pixelSize({c.size, 0, 0, 0}), c.px) << c.size;
    }
}

TEST_F(CanvasTest, ARescaledCanvasSizesTextByItsNewScaleAndRefusesABadOne) {
    Canvas drevo = canvas(1);
    drevo.setScale(2);
    EXPECT_EQ(drevo.scale(), 2);
    EXPECT_EQ(drevo.pixelSize({10, 0, 0, 0}), 20);
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(failureOf([&] { drevo.setScale(scale); }), "Invalid Drevo canvas") << scale;
        EXPECT_EQ(drevo.scale(), 2) << scale;
    }
}

TEST_F(CanvasTest, MeasuringUsesTheKeyAndTheScaledTracking) {
    begin();
    Canvas drevo = canvas(2);
    EXPECT_EQ(drevo.measureText("", {10, 0, 1, 0}), 0);
    EXPECT_TRUE(sizes.empty());
    // Three glyphs of advance 10 with 2 x 1.5 pixels between clusters.
    EXPECT_FLOAT_EQ(drevo.measureText("abc", {10, 1, 1.5f, 0}), 36);
    EXPECT_EQ(sizes, (std::vector<float>{20}));
    const char byte = 'x';
    EXPECT_EQ(failureOf([&] { drevo.measureText({&byte, 0x80000000u}, {10, 0, 0, 0}); }), "Drevo string too long");
    end();
}

TEST_F(CanvasTest, AlignmentPlacesTheRunInItsBox) {
    struct Case {
        int align;
        float firstX;
    } cases[] = {{0, 1}, {1, 41}, {2, 81}, {7, 41}, {-1, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        begin();
        canvas().drawText({0, 0, 100, 40}, "ab", {10, 0, 0, 0}, 0xFFFFFFFF, c.align, false);
        const std::vector<CalyvaneRect> boxes = glyphBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_FLOAT_EQ(boxes[0].x0, c.firstX);
        // Baseline at 8 + (40 - 10) / 2 = 23, glyph tops 8 above it.
        EXPECT_FLOAT_EQ(boxes[0].y0, 15);
    }
}

TEST_F(CanvasTest, NothingIsDrawnForEmptyBoxesTextOrTransparentColour) {
    struct Case {
        ryx::Box box;
        const char* text;
        std::uint32_t colour;
    } cases[] = {{{0, 0, 0, 10}, "a", 0xFFFFFFFF},
                 {{0, 0, 10, -1}, "a", 0xFFFFFFFF},
                 {{0, 0, 10, 10}, "", 0xFFFFFFFF},
                 {{0, 0, 10, 10}, "a", 0x00FFFFFF}};
    begin();
    Canvas drevo = canvas();
    for (const Case& c : cases) drevo.drawText(c.box, c.text, {10, 0, 0, 0}, c.colour, 0, true);
    EXPECT_EQ(end().itemCount, 0u);
    EXPECT_TRUE(sizes.empty());
}

TEST_F(CanvasTest, FitLimitsTheSizeToTheBoxAndShrinksWideRuns) {
    begin();
    Canvas drevo = canvas();
    TextStyle style{30, 0, 2, 0};
    // Twenty-eight glyphs measure 28 x 10 + 27 x 2 = 334 pixels at the limited size 22.8.
    const std::string text(28, 'x');
    drevo.drawText({0, 0, 167, 20}, text, style, 0xFFFFFFFF, 0, true);
    EXPECT_EQ(style.size, 30);  // the caller's style is untouched
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 22.75f);
    EXPECT_EQ(sizes[1], 11.5f);  // 22.8 / 2 snaps to 11.5
    const std::vector<CalyvaneRect> boxes = glyphBoxes();
    EXPECT_FLOAT_EQ(boxes[1].x0 - boxes[0].x0, 11);  // half the tracking
}

TEST_F(CanvasTest, TheRecorderKeepsEachTextAsDrawnWithTheClipInForce) {
    begin();
    Canvas drevo = canvas();
    std::vector<DrawnText> drawn;
    drevo.drawText({0, 0, 50, 20}, "unrecorded", {10, 0, 0, 0}, 0xFF0000FF, 0, false);
    drevo.recorder = &drawn;
    drevo.drawText({1, 2, 50, 20}, "plain", {10, 0, 0, 0}, 0xFF0000FF, 0, false);
    drevo.drawText({0, 0, 0, 20}, "empty box", {10, 0, 0, 0}, 0xFF0000FF, 0, false);
    {
        const ryx::ClipScope outer(instance, {0, 0, 100, 100});
        const ryx::ClipScope inner(instance, {50, 60, 100, 100});
        drevo.drawText({60, 70, 30, 20}, "clipped", {30, 0, 2, 0}, 0xFF00FF00, 2, true);
    }
    drevo.drawText({5, 5, 10, 10}, "after", {10, 0, 0, 0}, 0xFFFFFFFF, 1, false);
    drevo.recorder = nullptr;
    drevo.drawText({0, 0, 50, 20}, "off again", {10, 0, 0, 0}, 0xFF0000FF, 0, false);
    end();

    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].text, "plain");
    EXPECT_EQ(drawn[0].box.x, 1);
    EXPECT_EQ(drawn[0].box.y, 2);
    EXPECT_EQ(drawn[0].colour, 0xFF0000FFu);
    EXPECT_FALSE(drawn[0].clip.has_value());
    EXPECT_EQ(drawn[1].text, "clipped");
    // The nested clips intersect; the fitted style is the one drawn.
    ASSERT_TRUE(drawn[1].clip.has_value());
    EXPECT_EQ(drawn[1].clip->x, 50);
    EXPECT_EQ(drawn[1].clip->y, 60);
    EXPECT_EQ(drawn[1].clip->width, 50);
    EXPECT_EQ(drawn[1].clip->height, 40);
    EXPECT_LT(drawn[1].style.size, 30);
    EXPECT_FALSE(drawn[2].clip.has_value());
}

TEST_F(CanvasTest, HitsWithoutAnIdOrBoxLeaveThePointerAlone) {
    Canvas drevo = canvas();
    ASSERT_EQ(calyvaneSetPointerState(instance, 1, 15, 15, true), CALYVANE_OK);
    begin();
    for (const auto& [id, box] : {std::pair<std::uint32_t, ryx::Box>{0, {10, 10, 20, 20}}, {5, {10, 10, 0, 20}}}) {
        const Hit none = drevo.hit(id, box, false);
        EXPECT_FALSE(none.hovered || none.pressed || none.held || none.released);
        EXPECT_EQ(none.x, 0);
    }
    drevo.interactive = false;
    EXPECT_FALSE(drevo.hit(5, {10, 10, 20, 20}, false).hovered);
    drevo.interactive = true;
    const Hit hit = drevo.hit(5, {10, 10, 20, 20}, false);
    EXPECT_TRUE(hit.hovered);
    EXPECT_TRUE(hit.pressed);
    EXPECT_TRUE(hit.held);
    EXPECT_FLOAT_EQ(hit.x, 5);
    EXPECT_FLOAT_EQ(hit.fx, 0.25f);
    end();
}

TEST_F(CanvasTest, APressHoldsItsItemThroughADragUntilAfterTheRelease) {
    Canvas drevo = canvas();
    const ryx::Box first{0, 0, 50, 50};
    const ryx::Box second{100, 0, 50, 50};
    struct Step {
        float x;
        bool down;
        bool firstHeld, firstReleased, secondHovered;
    } steps[] = {
        {25, true, true, false, false},    // press on the first
        {125, true, true, false, false},   // drag over the second
        {125, false, false, true, false},  // release over the second
        {125, false, false, false, true},  // the frame after
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        ASSERT_EQ(calyvaneSetPointerState(instance, 1, s.x, 25, s.down), CALYVANE_OK);
        begin();
        const Hit a = drevo.hit(1, first, false);
        const Hit b = drevo.hit(2, second, true);
        EXPECT_EQ(a.held, s.firstHeld);
        EXPECT_EQ(a.released, s.firstReleased);
        EXPECT_EQ(b.hovered, s.secondHovered);
        EXPECT_FALSE(b.held);
        EXPECT_EQ(a.fx, s.x < 50 ? 0.5f : 1.0f);
        end();
    }
}

TEST_F(CanvasTest, AFullFrameNamesDrevo) {
    begin();
    Canvas drevo = canvas();
    const auto drawOne = [&] { drevo.drawText({0, 0, 100, 20}, "a", {10, 0, 0, 0}, 0xFFFFFFFF, 0, false); };
    // The instance holds 64 items.
    for (int i = 0; i < 64; ++i) drawOne();
    EXPECT_EQ(failureOfKind<std::length_error>(drawOne), "Drevo exceeded Calyvane frame capacity");
    end();
}

}  // namespace
}  // namespace drevo
