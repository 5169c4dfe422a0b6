/*
 * Checks the glyph records that UiShaper writes for a run of UTF-8 text. Text is shaped with the
 * font its key selects, and clusters that font lacks are taken from the symbols font, marked by an
 * extra bit in the record's key. Expected values are read straight from the same HarfBuzz fonts
 * after their scale is set to the key's size, because the scale is state kept on the shared font.
 * The last test covers the line metrics built from the cap height.
 */
#include "render/ui/ui_shaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/render/ui/test_fonts.h"

namespace korvel {
namespace {

using testing::dejaVuSans;
using testing::symbola;

// Holds at most 64 glyphs. shapeRun returns the full count even when the room is too small, so a
// longer text would end in zeroed records here.
std::vector<CalyvaneShapedGlyph> shape(const UiFontSet& fonts, const std::string& text, std::uint32_t key) {
    UiShaper shaper;
    std::vector<CalyvaneShapedGlyph> records(64);
    records.resize(
        shaper.shapeRun(fonts, text.data(), static_cast<std::uint32_t>(text.size()), key, 64, records.data()));
    return records;
}

// Gives 0, the missing-glyph id, when the font lacks the character.
hb_codepoint_t glyphOf(const HbFont& font, hb_codepoint_t character) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font.get(), character, &glyph);
    return glyph;
}

TEST(UiShaperTest, OnlyClustersMissingFromTheMainFontFallBack) {
    const UiFontSet fonts({dejaVuSans(), {}, symbola(), 400, 600});
    const std::uint32_t key = uiFontKey(20, 0);
    // U+1F000 (a game tile) is not in DejaVu Sans; U+2192 (an arrow) is in both.
    const std::vector<CalyvaneShapedGlyph> records = shape(fonts, "a\U0001F000\u2192b", key);
    ASSERT_EQ(records.size(), 4u);
    const std::uint32_t keys[] = {key, key | kUiKeySymbols, key, key};
    // Clusters are byte offsets into the UTF-8 text: a takes 1 byte, the tile 4 and the arrow 3,
    // so the starts are 0, 1, 5 and 8.
    const std::uint32_t clusters[] = {0, 1, 5, 8};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].fontKey, keys[i]) << i;
        EXPECT_EQ(records[i].cluster, clusters[i]) << i;
        EXPECT_NE(records[i].glyphId, 0u) << i;
    }
    // Glyph ids mean something only within their own font, so each is looked up in the font that
    // should have drawn it.
    EXPECT_EQ(records[1].glyphId, glyphOf(fonts.symbols, 0x1F000));
    EXPECT_EQ(records[2].glyphId, glyphOf(fonts.regular, 0x2192));
    // Bounds and advances come from the font that drew the glyph, at the key's size.
    hb_font_set_scale(fonts.symbols.get(), 1280, 1280);
    EXPECT_FLOAT_EQ(records[1].advanceX,
                    static_cast<float>(hb_font_get_glyph_h_advance(fonts.symbols.get(), records[1].glyphId)) / 64);
    // Y points down from the baseline, so ink above it has a negative y0.
    EXPECT_LT(records[1].bounds.y0, 0);
    EXPECT_EQ(records[1].flags, 0u);
}

TEST(UiShaperTest, WithoutASymbolsFontTheMissingGlyphStays) {
    const UiFontSet fonts({dejaVuSans(), {}, {}, 400, 600});
    const std::vector<CalyvaneShapedGlyph> records = shape(fonts, "a\U0001F000", uiFontKey(16, 0));
    ASSERT_EQ(records.size(), 2u);
    // Glyph 0 stays as a record under the unchanged key, so the character still has its place in
    // the run.
    EXPECT_EQ(records[1].glyphId, 0u);
    EXPECT_EQ(records[1].fontKey, uiFontKey(16, 0));
}

TEST(UiShaperTest, ControlCharactersNeverFallBack) {
    const UiFontSet fonts({dejaVuSans(), {}, symbola(), 400, 600});
    for (const std::string text : {"a\tb", "a\nb"}) {
        for (const CalyvaneShapedGlyph& record : shape(fonts, text, uiFontKey(16, 0))) {
            EXPECT_EQ(record.fontKey & kUiKeySymbols, 0u) << record.cluster;
        }
    }
}

TEST(UiShaperTest, RecordsInPixelsWithYDown) {
    const UiFontSet fonts({dejaVuSans(), {}, {}, 400, 600});
    const std::vector<CalyvaneShapedGlyph> records = shape(fonts, "T ", uiFontKey(20, 1));
    ASSERT_EQ(records.size(), 2u);
    hb_glyph_extents_t extents{};
    // 20 pixels * 64 units, the scale that key asks for.
    hb_font_set_scale(fonts.regular.get(), 1280, 1280);
    ASSERT_TRUE(hb_font_get_glyph_extents(fonts.regular.get(), records[0].glyphId, &extents));
    // HarfBuzz measures y_bearing upwards, hence the minus. Bounds grow outwards to whole pixels:
    // a bearing of 930 units is 14.53 pixels and gives y0 = -15.
    EXPECT_EQ(records[0].bounds.y0, std::floor(-extents.y_bearing / 64.0));
    EXPECT_EQ(records[0].bounds.y1, 0);
    EXPECT_EQ(records[0].bounds.x1, std::ceil((extents.x_bearing + extents.width) / 64.0));
    EXPECT_EQ(records[0].flags, 0u);
    // The space draws nothing: empty bounds and the no-pixels flag.
    EXPECT_EQ(records[1].flags, CALYVANE_GLYPH_NO_PIXELS);
    EXPECT_EQ(records[1].bounds.x0, 0);
    EXPECT_EQ(records[1].bounds.x1, 0);
    // A space has no pixels but still moves the pen.
    EXPECT_GT(records[1].advanceX, 5);
    EXPECT_EQ(records[1].advanceY, 0);
}

TEST(UiShaperTest, MoreGlyphsThanRoomWritesTheFirstAndCountsAll) {
    const UiFontSet fonts({dejaVuSans(), {}, symbola(), 400, 600});
    UiShaper shaper;
    std::vector<CalyvaneShapedGlyph> records(4);
    // A marker just past the room of 3. The tile is the fourth glyph, so the fallback has to
    // respect the limit too.
    records[3].glyphId = 77777;
    const std::string text = "abc\U0001F000ef";
    EXPECT_EQ(shaper.shapeRun(fonts, text.data(), static_cast<std::uint32_t>(text.size()), uiFontKey(16, 0), 3,
                              records.data()),
              6u);
    EXPECT_EQ(records[2].cluster, 2u);
    EXPECT_EQ(records[3].glyphId, 77777u);
}

TEST(UiShaperTest, MetricsCentreTheCapHeightInTheLine) {
    const UiFontSet fonts({dejaVuSans(), {}, {}, 400, 600});
    const std::uint32_t key = uiFontKey(20, 0);
    hb_font_t* font = selectUiFont(fonts, nullptr, key);
    // DejaVu Sans has no cap-height metric: 70% of the size, truncated in 1/64 pixel.
    EXPECT_FLOAT_EQ(uiCapHeight(font, key), 14);
    const CalyvaneMetrics metrics = uiMetrics(font, key);
    // The 20 pixel line leaves 20 - 14 = 6 pixels around the capitals, 3 above and 3 below: ascent
    // 14 + 3 = 17, descent 3.
    EXPECT_FLOAT_EQ(metrics.ascent, 17);
    EXPECT_FLOAT_EQ(metrics.descent, 3);
    EXPECT_FLOAT_EQ(metrics.unused, 5);
}

}  // namespace
}  // namespace korvel
