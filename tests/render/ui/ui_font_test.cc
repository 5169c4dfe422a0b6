/*
 * Checks how a pixel size and style bits pack into a font key, how font files load, and how a set
 * of fonts answers a key. A key from uiFontKey goes to selectUiFont, which returns one of the
 * set's own HarfBuzz fonts, scaled for that size; advances and cap heights are then read from it.
 * Refusals are compared by the exact message failureOf hands back.
 */
#include "render/ui/ui_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "tests/render/ui/test_fonts.h"
#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

namespace korvel {
namespace {

using testing::dejaVuSans;
using testing::interVariable;

using testing::failureOf;

// The low 16 bits hold the size in 1/64 pixel, with the style above them: 14.25 * 64 = 912, and
// style 1 adds 0x10000. A half unit rounds up, so 832.5 gives 833, and style 0x1FF keeps its low
// eight bits.
TEST(UiFontKeyTest, SizesAndStyles) {
    struct Case {
        float px;
        std::uint32_t style, key;
    } cases[] = {
        {14.25f, 1, 912 | 0x10000},   {1, 0, 64}, {512, 0, 32768}, {13.0f + 1.0f / 128, 0, 833},
        {16, 0x1FF, 1024 | 0xFF0000},
    };
    for (const Case& c : cases) EXPECT_EQ(uiFontKey(c.px, c.style), c.key) << c.px;
    // NaN compares false with both limits, so a check written as "below 1 or above 512" would let
    // it through.
    for (float px : {0.5f, 0.999f, 512.01f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(failureOf([&] { uiFontKey(px, 0); }), "UI size outside [1, 512]") << px;
    }
}

// Sizes of 64 to 32768 units pass, which is 1 to 512 pixels. Bit 0x20000 depends on secondSet.
TEST(UiFontKeyTest, CallbackValidity) {
    struct Case {
        std::uint32_t key;
        bool secondSet, valid;
    } cases[] = {
        {64, false, true},
        {32768, false, true},
        {63, false, false},
        {32769, false, false},
        {1024 | 0x10000, false, true},
        {1024 | 0x20000, false, false},
        {1024 | 0x20000, true, true},
        {1024 | 0x40000, false, false},
        {1024 | 0x80000, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidUiFontKey(c.key, c.secondSet), c.valid) << std::hex << c.key;
}

class UiFontFileTest : public testing::TempHome {};

// A missing file, an empty one and a directory all fail at the reading step; readable bytes that
// are no font get as far as the face step and its other message.
TEST_F(UiFontFileTest, FilesThatAreNoFontsAreRefused) {
    writeText(root / "empty.ttf", "");
    writeText(root / "notes.ttf", "these are words, not glyphs");
    EXPECT_EQ(failureOf([&] { loadUiFont(root / "missing.ttf"); }), "Invalid UI font file");
    EXPECT_EQ(failureOf([&] { loadUiFont(root / "empty.ttf"); }), "Invalid UI font file");
    EXPECT_EQ(failureOf([&] { loadUiFont(root / "notes.ttf"); }), "Invalid UI font face");
    EXPECT_EQ(failureOf([&] { loadUiFont(root); }), "Invalid UI font file");
}

TEST_F(UiFontFileTest, TheFontKeepsItsBytesAfterTheFileGoes) {
    std::filesystem::copy_file(dejaVuSans(), root / "copy.ttf");
    const HbFont font = loadUiFont(root / "copy.ttf");
    // Both lookups below run after the removal, so the font can't go back to the path for its
    // tables.
    std::filesystem::remove(root / "copy.ttf");
    hb_codepoint_t glyph = 0;
    EXPECT_TRUE(hb_font_get_nominal_glyph(font.get(), 'A', &glyph));
    EXPECT_GT(hb_face_get_glyph_count(hb_font_get_face(font.get())), 1000u);
}

TEST(UiFontSetTest, WeightsOutsideTheirRangeAreRefused) {
    for (float weight : {0.0f, 1001.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(failureOf([&] { UiFontSet({dejaVuSans(), {}, {}, weight, 600}); }), "Invalid font weight");
        EXPECT_EQ(failureOf([&] { UiFontSet({dejaVuSans(), dejaVuSans(), {}, 400, weight}); }), "Invalid font weight");
    }
    // Both ends of the range, 1 and 1000, are allowed.
    EXPECT_NO_THROW(UiFontSet({dejaVuSans(), {}, {}, 1, 1000}));
}

// Returns the advance in the units of the font's current scale, so select the font for a size
// first. Pass ASCII: a negative char would turn into a huge code point.
hb_position_t advanceOf(hb_font_t* font, char letter) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, static_cast<hb_codepoint_t>(letter), &glyph);
    return hb_font_get_glyph_h_advance(font, glyph);
}

TEST(UiFontSetTest, SameFileForEmphasisSharesTheFaceWithAnotherWeight) {
    const UiFontSet set({interVariable(), interVariable(), {}, 400, 800});
    ASSERT_TRUE(set.emphasis);
    // The weight belongs to the font object, so two weights can share one face.
    EXPECT_EQ(hb_font_get_face(set.regular.get()), hb_font_get_face(set.emphasis.get()));
    hb_font_t* regular = selectUiFont(set, nullptr, uiFontKey(40, 0));
    hb_font_t* emphasis = selectUiFont(set, nullptr, uiFontKey(40, 1));
    EXPECT_NE(regular, emphasis);
    EXPECT_LT(advanceOf(regular, 'W'), advanceOf(emphasis, 'W'));
}

TEST(UiFontSetTest, SelectionFollowsTheKeyAndScalesTheFont) {
    const UiFontSet plain({dejaVuSans(), {}, {}, 400, 600});
    const UiFontSet full({dejaVuSans(), interVariable(), testing::symbola(), 400, 600});
    EXPECT_EQ(selectUiFont(plain, nullptr, uiFontKey(20, 1)), plain.regular.get());
    EXPECT_EQ(selectUiFont(plain, nullptr, uiFontKey(20, 4)), plain.regular.get());
    EXPECT_EQ(selectUiFont(full, nullptr, uiFontKey(20, 1)), full.emphasis.get());
    // Style 5 is 4 | 1: the symbols bit wins over the emphasis bit. Without those fonts, as in the
    // plain set, the regular one answers.
    EXPECT_EQ(selectUiFont(full, nullptr, uiFontKey(20, 5)), full.symbols.get());
    int x = 0;
    int y = 0;
    hb_font_get_scale(selectUiFont(full, nullptr, uiFontKey(20, 0)), &x, &y);
    // 20 pixels * 64 units.
    EXPECT_EQ(x, 1280);
    EXPECT_EQ(y, 1280);
}

TEST(UiFontSetTest, CapHeightFromTheFontOrSeventyPercentOfTheSize) {
    const UiFontSet inter({interVariable(), {}, {}, 400, 600});
    const std::uint32_t key = uiFontKey(20, 0);
    hb_font_t* font = selectUiFont(inter, nullptr, key);
    hb_position_t cap = 0;
    ASSERT_TRUE(hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap));
    EXPECT_FLOAT_EQ(uiCapHeight(font, key), static_cast<float>(cap) / 64);
    EXPECT_NEAR(uiCapHeight(font, key), 14.5, 0.5);
}

}  // namespace
}  // namespace korvel
