/*
 * Lays out text through the shape and metrics callbacks of a CalyvaneDesc and checks the measured
 * size, the glyph boxes, the refusals and the use of scratch. Adding text shapes it, places its
 * glyphs in the frame's shared glyph array and records one item that refers to them; measuring
 * keeps no glyphs. Glyphs and custom payloads draw on the same scratch, so what was added earlier
 * in a frame decides how much text still fits.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/calyvane/calyvane.h"
#include "tests/render/support/calyvane_fixture.h"

namespace {

using korvel::testing::CalyvaneFixture;
using korvel::testing::fillPlacement;
using korvel::testing::textDesc;

using CalyvaneText = CalyvaneFixture;

// A shaper that reports two glyphs per cluster for "ab": a base and a mark.
CalyvaneResult markShape(void*, CalyvaneTextSpan, uint32_t fontKey, uint32_t maxGlyphs, CalyvaneShapedGlyph* out,
                         uint32_t* count) {
    // The shaper must not write past the room it is given; it reports the shortage instead of
    // truncating.
    if (maxGlyphs < 3) return CALYVANE_CAPACITY;
    const CalyvaneRect bounds{0, -5, 4, 0};
    out[0] = {fontKey, 0, 1, 0, 10, 0, 0, 0, bounds};
    // The mark shares cluster 0 with its base, doesn't advance the pen and is shifted by (1, -3).
    out[1] = {fontKey, 0, 2, 0, 0, 0, 1, -3, bounds};
    // A different font key lets the test see that a glyph keeps the one the shaper reported.
    out[2] = {fontKey + 1, 0, 3, 1, 10, 0, 0, 0, bounds};
    *count = 3;
    return CALYVANE_OK;
}

// An unusual code lets the test see that a callback's result is passed on unchanged.
CalyvaneResult failingMetrics(void*, uint32_t, CalyvaneMetrics*) { return 41; }

TEST_F(CalyvaneText, SpacingGoesBetweenClustersAndMeasuringRepeats) {
    create(8, 4096);
    begin();
    CalyvaneTextDesc desc = textDesc("ab");
    desc.spacing = 2;
    float measured[2] = {};
    ASSERT_EQ(calyvaneMeasureText(instance, &desc, measured), CALYVANE_OK);
    EXPECT_EQ(measured[0], 22.0f);  // 10 + 2 after "a", 10 after "b"
    EXPECT_EQ(measured[1], 10.0f);
    ASSERT_EQ(calyvaneMeasureText(instance, &desc, measured), CALYVANE_OK);
    EXPECT_EQ(measured[0], 22.0f);
    const CalyvanePlacement placement = fillPlacement();
    ASSERT_EQ(calyvaneAddText(instance, &placement, &desc), CALYVANE_OK);
    const CalyvaneFrame frame = end();
    // Two measurements and one added text leave two glyphs, so measuring takes no lasting room.
    ASSERT_EQ(frame.glyphCount, 2u);
    EXPECT_EQ(frame.glyphs[0].box.x0, 1.0f);
    EXPECT_EQ(frame.glyphs[1].box.x0, 13.0f);  // pen 12 after "a" and its spacing
}

TEST_F(CalyvaneText, GlyphsArePlacedByAlignmentAscentAndDescent) {
    create(8, 4096);
    begin();
    struct Case {
        float alignX, alignY;
        uint32_t tight;
        // Loose text starts at 100 + alignX * (100 - 30) and the glyph's own left edge adds 1: for
        // 0.5 that is 100 + 35 + 1 = 136. Tight text is aligned by its drawn extent: 100 + 1 *
        // (100 - 28) = 172. The line is 10 high, so an alignY of 0.5 gives 50 + 0.5 * (30 - 10) =
        // 60.
        float firstX0, firstY0;
    };
    // Rectangle (100, 50)-(200, 80); "a b" is 30 wide loose, 28 wide tight (1 to 29, left edge 1).
    const Case cases[] = {
        {0.0f, 0.0f, 0, 101.0f, 50.0f}, {1.0f, 0.0f, 0, 171.0f, 50.0f}, {0.5f, 0.5f, 0, 136.0f, 60.0f},
        {0.0f, 0.0f, 1, 100.0f, 50.0f}, {1.0f, 1.0f, 1, 172.0f, 70.0f},
    };
    CalyvanePlacement placement{};
    // The anchored flag stays 0, so these are plain offsets from the corner of the root layer.
    placement.rect.anchor = {100, 50, 200, 80};
    calyvanePointAnchor(&placement.transform);
    for (const Case& c : cases) {
        CalyvaneTextDesc desc = textDesc("a b");
        desc.alignX = c.alignX;
        desc.alignY = c.alignY;
        desc.tightBounds = c.tight;
        ASSERT_EQ(calyvaneAddText(instance, &placement, &desc), CALYVANE_OK);
    }
    const CalyvaneFrame frame = end();
    ASSERT_EQ(frame.itemCount, std::size(cases));
    ASSERT_EQ(frame.glyphCount, 2 * std::size(cases));  // the space draws nothing
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const CalyvaneItem& item = frame.items[i];
        EXPECT_EQ(item.kind, CALYVANE_ITEM_TEXT);
        // All the texts share one glyph array; an item finds its own run through firstGlyph, two
        // further on per case.
        EXPECT_EQ(item.text.firstGlyph, 2 * i);
        EXPECT_EQ(item.text.glyphCount, 2u);
        EXPECT_EQ(item.text.colour, 0xFF112233u);
        EXPECT_EQ(item.rect.x0, 100.0f);
        const CalyvaneGlyph& a = frame.glyphs[2 * i];
        const CalyvaneGlyph& b = frame.glyphs[2 * i + 1];
        EXPECT_EQ(a.box.x0, cases[i].firstX0);
        EXPECT_EQ(a.box.y0, cases[i].firstY0);
        EXPECT_EQ(a.box.y1 - a.box.y0, 10.0f);
        // The space adds no glyph but still moves the pen: 10 for "a" and 10 for the space.
        EXPECT_EQ(b.box.x0 - a.box.x0, 20.0f);
        EXPECT_EQ(a.glyphId, uint32_t('a'));
        EXPECT_EQ(b.glyphId, uint32_t('b'));
        EXPECT_EQ(a.fontKey, 7u);
    }
}

TEST_F(CalyvaneText, MarksOfOneClusterGetNoSpacingAndKeepTheirFont) {
    CalyvaneDesc desc = korvel::testing::stubDesc(4, 4096);
    desc.shape = markShape;
    ASSERT_EQ(calyvaneCreate(&desc, &instance), CALYVANE_OK);
    begin();
    CalyvaneTextDesc text = textDesc("ab");
    text.spacing = 3;
    const CalyvanePlacement placement = fillPlacement();
    ASSERT_EQ(calyvaneAddText(instance, &placement, &text), CALYVANE_OK);
    const CalyvaneFrame frame = end();
    ASSERT_EQ(frame.glyphCount, 3u);
    EXPECT_EQ(frame.glyphs[1].box.x0, 11.0f);  // the mark: pen 10, offset 1, no spacing inside the cluster
    EXPECT_EQ(frame.glyphs[1].box.y0, 0.0f);   // baseline 8, offset -3, bounds -5
    EXPECT_EQ(frame.glyphs[2].box.x0, 13.0f);  // spacing 3 goes after the cluster's last glyph
    EXPECT_EQ(frame.glyphs[2].fontKey, 8u);
}

TEST_F(CalyvaneText, RefusesBadDescriptionsAndCallbackFailures) {
    create(2, 4096);
    const CalyvanePlacement placement = fillPlacement();
    CalyvaneTextDesc desc = textDesc("abc");
    float measured[2];
    EXPECT_EQ(calyvaneMeasureText(instance, &desc, measured), CALYVANE_INVALID);  // no frame
    const CalyvaneFrameDesc frameDesc{{0, 0, 100, 100}, 0};
    ASSERT_EQ(calyvaneBeginFrame(instance, &frameDesc), CALYVANE_OK);
    EXPECT_EQ(calyvaneAddText(instance, &placement, &desc), CALYVANE_INVALID);  // no layer
    EXPECT_EQ(calyvaneMeasureText(instance, &desc, measured), CALYVANE_OK);     // measuring needs none
    EXPECT_EQ(calyvaneMeasureText(instance, &desc, nullptr), CALYVANE_NULL_POINTER);
    EXPECT_EQ(calyvaneMeasureText(instance, nullptr, measured), CALYVANE_INVALID);
    const CalyvaneLayerDesc layer{};
    ASSERT_EQ(calyvanePushRootLayer(instance, &placement, &layer), CALYVANE_OK);
    EXPECT_EQ(calyvaneAddText(instance, nullptr, &desc), CALYVANE_INVALID);
    CalyvaneTextDesc nullText = desc;
    nullText.utf8 = nullptr;
    EXPECT_EQ(calyvaneAddText(instance, &placement, &nullText), CALYVANE_NULL_POINTER);
    CalyvaneTextDesc reserved = desc;
    reserved.reserved = 1;
    EXPECT_EQ(calyvaneAddText(instance, &placement, &reserved), CALYVANE_UNSUPPORTED);
    CalyvaneTextDesc empty = desc;
    // A null pointer is accepted when the length is 0, and the text still takes up an item.
    // Together with the next one it fills the capacity of 2, so the third is refused while scratch
    // is left over.
    empty.length = 0;
    empty.utf8 = nullptr;
    ASSERT_EQ(calyvaneAddText(instance, &placement, &empty), CALYVANE_OK);
    ASSERT_EQ(calyvaneAddText(instance, &placement, &desc), CALYVANE_OK);
    EXPECT_EQ(calyvaneAddText(instance, &placement, &desc), CALYVANE_CAPACITY);  // items
    const CalyvaneFrame frame = end();
    EXPECT_EQ(frame.itemCount, 2u);
    EXPECT_EQ(frame.items[0].text.glyphCount, 0u);
    EXPECT_EQ(frame.glyphCount, 3u);
}

TEST_F(CalyvaneText, CallbackResultsAndMissingCallbacksAreReturned) {
    CalyvaneDesc desc = korvel::testing::stubDesc(4, 4096);
    desc.metrics = failingMetrics;
    ASSERT_EQ(calyvaneCreate(&desc, &instance), CALYVANE_OK);
    begin();
    const CalyvaneTextDesc text = textDesc("a");
    const CalyvanePlacement placement = fillPlacement();
    EXPECT_EQ(calyvaneAddText(instance, &placement, &text), 41u);
    // The failed text left nothing behind, so the frame can still be ended once the root layer is
    // popped.
    calyvanePopLayer(instance);
    CalyvaneFrame frame{};
    ASSERT_EQ(calyvaneEndFrame(instance, &frame), CALYVANE_OK);
    EXPECT_EQ(frame.itemCount, 0u);
    // The first instance has to go before its pointer is overwritten by the second creation.
    calyvaneDestroy(instance);

    desc.metrics = korvel::testing::stubMetrics;
    // Creation accepts a missing shaper; it is adding text that reports it.
    desc.shape = nullptr;
    ASSERT_EQ(calyvaneCreate(&desc, &instance), CALYVANE_OK);
    begin();
    EXPECT_EQ(calyvaneAddText(instance, &placement, &text), CALYVANE_UNSUPPORTED);
}

// A glyph takes 24 bytes that stay and 48 for a shaping record needed only while its text is
// added, so 216 / 72 = 3. After two glyphs 216 - 48 = 168 bytes are left, and 168 / 72 rounds down
// to 2.
TEST_F(CalyvaneText, GlyphRoomIsTheScratchLeftOverSeventyTwoBytesAGlyph) {
    // 216 bytes of scratch: room for 3 glyphs with their shaping records.
    create(8, 216);
    begin();
    const CalyvanePlacement placement = fillPlacement();
    const CalyvaneTextDesc four = textDesc("abcd");
    const CalyvaneTextDesc two = textDesc("ab");
    const CalyvaneTextDesc one = textDesc("a");
    EXPECT_EQ(calyvaneAddText(instance, &placement, &four), CALYVANE_CAPACITY);  // the shaper reports 4 > 3
    ASSERT_EQ(calyvaneAddText(instance, &placement, &two), CALYVANE_OK);         // 48 bytes of glyphs
    // 168 left: room for 2 more; custom data then takes the top 80 bytes, leaving 88: room for 1.
    uint8_t data[80] = {};
    const CalyvaneCustomDesc custom{korvel::testing::offsets(0, 0, 1, 1), 1, data, sizeof data};
    ASSERT_EQ(calyvaneAddCustom(instance, &custom), CALYVANE_OK);
    EXPECT_EQ(calyvaneAddText(instance, &placement, &two), CALYVANE_CAPACITY);
    // This one fits because 88 / 72 rounds down to 1. It keeps 24 bytes, which leaves 88 - 24 =
    // 64.
    ASSERT_EQ(calyvaneAddText(instance, &placement, &one), CALYVANE_OK);
    // 64 bytes lie between the glyphs and the custom data: no room for a glyph and its record,
    // and a payload that would reach into the glyphs is refused too.
    EXPECT_EQ(calyvaneAddText(instance, &placement, &one), CALYVANE_CAPACITY);
    // One byte more than the 64 that are free.
    uint8_t big[65] = {};
    const CalyvaneCustomDesc meeting{korvel::testing::offsets(0, 0, 1, 1), 1, big, sizeof big};
    EXPECT_EQ(calyvaneAddCustom(instance, &meeting), CALYVANE_CAPACITY);
    const CalyvaneFrame frame = end();
    EXPECT_EQ(frame.glyphCount, 3u);
    EXPECT_EQ(frame.customBytes, 80u);
    EXPECT_EQ(frame.itemCount, 3u);
}

}  // namespace
