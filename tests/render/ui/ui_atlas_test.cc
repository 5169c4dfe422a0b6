/*
 * Exercises UiAtlas, one image that holds glyph tiles on the left and, once the first sprite
 * arrives, sprite cells in a second half to the right. Changes raise a revision, and dirtyRects
 * tells a copy at an older revision which areas to upload again. The frame begun last decides what
 * may be replaced, so many tests call beginFrame between steps to let earlier sprites age.
 * Expected positions are exact pixels, so a change to the packing shows up here first.
 */
#include "render/ui/ui_atlas.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/render/ui/test_fonts.h"

namespace korvel {
namespace {

Image solid(int width, int height, unsigned char value) {
    return {width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, value)};
}

unsigned char alphaAt(const Image& image, int x, int y) {
    return image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

// Copies the span into a vector, which can be compared with == and stays valid when the atlas
// changes later.
std::vector<AtlasRect> rectsOf(const UiAtlas& atlas, std::uint32_t since) {
    const std::span<const AtlasRect> rects = atlas.dirtyRects(since);
    return {rects.begin(), rects.end()};
}

hb_codepoint_t glyphOf(const UiFontSet& fonts, hb_codepoint_t character) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(fonts.regular.get(), character, &glyph);
    return glyph;
}

TEST(UiAtlasTest, AFreshAtlasIsWholeAndHasItsWhiteBlock) {
    const UiAtlas atlas;
    EXPECT_EQ(atlas.image().width, 1024);
    EXPECT_EQ(atlas.image().height, 512);
    EXPECT_EQ(atlas.revision(), 1u);
    // A copy at the current revision needs nothing, while one at revision 0 has not seen the image
    // and gets all of it.
    EXPECT_TRUE(atlas.dirtyRects(1).empty());
    EXPECT_EQ(rectsOf(atlas, 0), (std::vector<AtlasRect>{{0, 0, 1024, 512}}));
    // Pixel (3,3) is opaque and (4,0) is clear, so the white block ends at column 4.
    EXPECT_EQ(alphaAt(atlas.image(), 3, 3), 255);
    EXPECT_EQ(alphaAt(atlas.image(), 4, 0), 0);
    // The red of a clear pixel is still 255. Sampling between a glyph's edge and its surroundings
    // thus changes alpha without darkening the colour.
    EXPECT_EQ(atlas.image().rgba[(4 * 1024 + 4) * 4], 255);
}

TEST(UiAtlasTest, TheFirstSpriteWidensTheImageAndKeepsGlyphs) {
    const UiFontSet fonts({testing::dejaVuSans(), {}, {}, 400, 600});
    UiAtlas atlas;
    atlas.beginFrame();
    const GlyphTile tile = atlas.glyph(fonts, uiFontKey(20, 0), glyphOf(fonts, 'M'), 0);
    // This has to be a copy, because the next sprite changes the atlas image itself.
    const Image before = atlas.image();
    atlas.beginFrame();
    ASSERT_TRUE(atlas.placeSprite(7, solid(10, 10, 200)));
    // Doubling the width changes where each row starts, so the old rows have to be moved. The loop
    // below reads both images with their own widths to prove the glyph kept its place.
    EXPECT_EQ(atlas.image().width, 2048);
    EXPECT_EQ(rectsOf(atlas, atlas.revision() - 1), (std::vector<AtlasRect>{{0, 0, 2048, 512}}));
    for (int y = tile.y; y < tile.y + tile.height; ++y) {
        for (int x = tile.x; x < tile.x + tile.width; ++x)
            ASSERT_EQ(alphaAt(atlas.image(), x, y), alphaAt(before, x, y));
    }
    const SpriteEntry* entry = atlas.sprite(7);
    ASSERT_NE(entry, nullptr);
    // The sprite area starts at x = 1024 and the first pixel is border, so the picture itself
    // starts at 1025.
    EXPECT_EQ(entry->x, 1025);
    EXPECT_EQ(entry->y, 1);
    // The border repeats the edge pixels.
    EXPECT_EQ(alphaAt(atlas.image(), 1024, 0), 200);
    // With 10 pixels of picture and one of border on either side the sprite covers 1024 to 1035.
    // Column 1036 must stay clear.
    EXPECT_EQ(alphaAt(atlas.image(), 1035, 11), 200);
    EXPECT_EQ(alphaAt(atlas.image(), 1036, 11), 0);
}

TEST(UiAtlasTest, SpritesTakeCellsWithTheirBorder) {
    struct Case {
        int size, columns, rows;
    } cases[] = {{48, 1, 1}, {49, 2, 2}, {512, 11, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        UiAtlas atlas;
        atlas.beginFrame();
        ASSERT_TRUE(atlas.placeSprite(1, solid(c.size, c.size, 9)));
        ASSERT_TRUE(atlas.placeSprite(2, solid(1, 1, 9)));
        EXPECT_EQ(atlas.sprite(2)->x, 1025 + 50 * c.columns);
        // A sprite 11 cells wide no longer fits beside the first in its rows.
        ASSERT_TRUE(atlas.placeSprite(3, solid(512, 1, 9)));
        // A row holds 20 cells. Beside an 11-cell sprite another of 11 would need 22, so it moves
        // below, to y = 1 + 50 * 11 = 551. In the other cases it fits in the top row at y = 1.
        EXPECT_EQ(atlas.sprite(3)->y, c.columns + 11 > 20 ? 1 + 50 * c.rows : 1);
    }
}

TEST(UiAtlasTest, TheSameKeyCopiesOnceAndAnotherSizeMoves) {
    UiAtlas atlas;
    atlas.beginFrame();
    ASSERT_TRUE(atlas.placeSprite(5, solid(20, 20, 100)));
    const std::uint32_t revision = atlas.revision();
    ASSERT_TRUE(atlas.placeSprite(5, solid(20, 20, 50)));
    EXPECT_EQ(atlas.revision(), revision);
    // The pixels of the first call are kept: same key and size mean the new ones are not looked
    // at. Changed content therefore needs another key.
    EXPECT_EQ(alphaAt(atlas.image(), 1030, 5), 100);
    atlas.beginFrame();
    ASSERT_TRUE(atlas.placeSprite(6, solid(20, 20, 60)));
    EXPECT_EQ(atlas.sprite(6)->x, 1075);
    // Without a new frame the next call would be refused, since key 5 was drawn in an earlier
    // frame but must not be in use in this one.
    atlas.beginFrame();
    ASSERT_TRUE(atlas.placeSprite(5, solid(60, 20, 70)));
    EXPECT_EQ(atlas.sprite(5)->width, 60);
    // A width of 60 plus 2 needs two cells. The cell that key 5 gives up is followed by that of
    // key 6, so the next pair starts at cell 2, 1025 + 2 * 50 = 1125.
    EXPECT_EQ(atlas.sprite(5)->x, 1125);  // its old cell does not hold two cells' width
    EXPECT_EQ(atlas.sprite(6)->x, 1075);
}

TEST(UiAtlasTest, ASpriteOfAnotherSizeDrawnThisFrameIsNotReplaced) {
    UiAtlas atlas;
    atlas.beginFrame();
    ASSERT_TRUE(atlas.placeSprite(5, solid(20, 20, 100)));
    // 30 + 2 pixels would still fit the old cell, so it is not lack of room that refuses this.
    // Replacing the pixels would spoil what was already drawn from them in this frame.
    EXPECT_FALSE(atlas.placeSprite(5, solid(30, 20, 100)));
    EXPECT_EQ(atlas.sprite(5)->width, 20);
}

TEST(UiAtlasTest, BadImagesAreRefused) {
    UiAtlas atlas;
    Image short_ = solid(4, 4, 1);
    // The buffer is one byte shorter than width * height * 4 and must be refused before it is
    // copied.
    short_.rgba.pop_back();
    for (const Image& image : {solid(0, 4, 1), solid(513, 4, 1), solid(4, 513, 1), short_}) {
        EXPECT_FALSE(atlas.placeSprite(1, image));
    }
    // The width is still 1024, so a refused image does not even open the sprite area.
    EXPECT_EQ(atlas.image().width, 1024);
    EXPECT_EQ(atlas.revision(), 1u);
}

TEST(UiAtlasTest, SpritesDrawnThisFrameAreNeverEvicted) {
    UiAtlas atlas;
    atlas.beginFrame();
    // Fills the 20 columns and 81 rows, 1620 cells, with sprites that take one cell each.
    for (std::uint64_t key = 0; key < 20 * 81; ++key) ASSERT_TRUE(atlas.placeSprite(key, solid(48, 48, 1))) << key;
    const std::uint32_t revision = atlas.revision();
    EXPECT_FALSE(atlas.placeSprite(5000, solid(48, 48, 2)));
    // The refused sprite leaves the image untouched, so nothing has to be uploaded.
    EXPECT_EQ(atlas.revision(), revision);
    EXPECT_NE(atlas.sprite(0), nullptr);
    // In the next frame the least recently used goes, unless it was drawn again.
    atlas.beginFrame();
    // Touching key 0 counts as drawing it, which makes key 1 the oldest. Its cell, the second one
    // at 1025 + 50 = 1075, goes to key 5000.
    ASSERT_TRUE(atlas.touchSprite(0));
    ASSERT_TRUE(atlas.placeSprite(5000, solid(48, 48, 2)));
    EXPECT_NE(atlas.sprite(0), nullptr);
    EXPECT_EQ(atlas.sprite(1), nullptr);
    EXPECT_EQ(atlas.sprite(5000)->x, 1075);
}

TEST(UiAtlasTest, QuarterPositionsGetTheirOwnWiderTiles) {
    const UiFontSet fonts({testing::dejaVuSans(), {}, {}, 400, 600});
    UiAtlas atlas;
    const std::uint32_t key = uiFontKey(16, 0);
    const GlyphTile whole = atlas.glyph(fonts, key, glyphOf(fonts, 'a'), 0);
    const GlyphTile quarter = atlas.glyph(fonts, key, glyphOf(fonts, 'a'), 1);
    EXPECT_NE(whole, quarter);
    // Moving the shape right by a fraction of a pixel can spill into one more column, while the
    // height is not affected.
    EXPECT_EQ(quarter.width, whole.width + 1);
    EXPECT_EQ(quarter.height, whole.height);
    EXPECT_EQ(whole.x, 6);
    // Tiles keep a gap of two pixels, one of border for either neighbour.
    EXPECT_EQ(quarter.x, 6 + whole.width + 2);
    const std::uint32_t revision = atlas.revision();
    // The second request is served from the stored tile, so the revision stays the same.
    EXPECT_EQ(atlas.glyph(fonts, key, glyphOf(fonts, 'a'), 1), quarter);
    EXPECT_EQ(atlas.revision(), revision);
}

TEST(UiAtlasTest, DirtyRectanglesMergeWhenClose) {
    struct Case {
        int gap;
        std::vector<AtlasRect> expected;
    } cases[] = {
        {4, {{100, 100, 24, 10}}},
        {5, {{100, 100, 10, 10}, {115, 100, 10, 10}}},
    };
    for (const Case& c : cases) {
        UiAtlas atlas;
        atlas.beginFrame();
        atlas.markDirty({100, 100, 10, 10});
        atlas.markDirty({110 + c.gap, 100, 10, 10});
        // Two marks raise the revision by two, so subtracting 2 asks for what changed since just
        // before the first one.
        EXPECT_EQ(rectsOf(atlas, atlas.revision() - 2), c.expected) << c.gap;
        // A copy that fell behind gets the whole image.
        EXPECT_EQ(rectsOf(atlas, atlas.revision() - 3), (std::vector<AtlasRect>{{0, 0, 1024, 512}}));
    }
}

TEST(UiAtlasTest, The257thSeparateRectangleUploadsEverything) {
    UiAtlas atlas;
    atlas.beginFrame();
    const std::uint32_t start = atlas.revision();
    // The 2-pixel squares stand 30 apart, leaving gaps of 28, so none of them merge and the list
    // fills to its 256 entries.
    for (int i = 0; i < 256; ++i) atlas.markDirty({(i % 32) * 30, (i / 32) * 30, 2, 2});
    EXPECT_EQ(atlas.dirtyRects(start).size(), 256u);
    atlas.markDirty({1000, 500, 2, 2});
    EXPECT_EQ(rectsOf(atlas, start), (std::vector<AtlasRect>{{0, 0, 1024, 512}}));
    // Marks go on raising the revision one at a time after the list has overflowed.
    EXPECT_EQ(atlas.revision(), start + 257);
}

TEST(UiAtlasTest, TilesAndGrowthHaveLimits) {
    UiAtlas atlas;
    try {
        // With a pixel of border on both sides the tile would need 1025 of the 1024 columns. Such
        // a tile could not fit even an empty atlas, hence a message different from that of a full
        // one.
        atlas.allocateTile(1023, 10);
        FAIL();
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "Oversized UI tile");
    }
    EXPECT_THROW(atlas.allocateTile(10, 8191), std::length_error);
    EXPECT_THROW(atlas.allocateTile(-1, 1), std::length_error);
    // Starts at x = 6, beside the white block, and ends at 1022, inside the width. Its height
    // makes the image grow to 8192 rows.
    const GlyphTile tall = atlas.allocateTile(1016, 8000);
    EXPECT_EQ(tall.x, 6);
    EXPECT_EQ(atlas.image().height, 8192);
    const GlyphTile next = atlas.allocateTile(10, 10);
    EXPECT_EQ(next.x, 1);
    // The tall tile leaves no room at its right, so a new row starts below it: 1 + 8000 + 2 =
    // 8003.
    EXPECT_EQ(next.y, 8003);
    try {
        // There is room to the right, but 8003 + 300 = 8303 is past row 8192 and the image grows
        // no further.
        atlas.allocateTile(1000, 300);
        FAIL();
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "UI atlas is full");
    }
}

}  // namespace
}  // namespace korvel
