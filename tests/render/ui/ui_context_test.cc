/*
 * Drives UiContext one frame at a time: beginFrame opens it, texts, boxes, groups and sprites are
 * added through Calyvane or drawSprites, and buildMesh closes it and returns the vertices to
 * check. Most tests use the fixture, whose context is new for each test but keeps its atlas over
 * the frames within one. Sprites have to be stored with putImage before they are drawn, and must
 * still be there when the mesh is built.
 */
#include "render/ui/ui_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/ui/ui_shaper.h"
#include "tests/render/ui/test_fonts.h"
#include "tests/support/failure.h"

namespace korvel {
namespace {

using testing::failureOf;

// All four anchors are zero, so the box is given by its offsets from the parent's top left corner.
CalyvaneAnchor offsets(float x0, float y0, float x1, float y1) { return {{0, 0, 0, 0}, {x0, y0, x1, y1}}; }

Image solid(int width, int height, unsigned char value) {
    return {width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, value)};
}

class UiContextTest : public ::testing::Test {
protected:
    // DejaVu Sans is the text font, with no file for emphasis, and Symbola supplies the symbols.
    UiContext context{UiFonts{testing::dejaVuSans(), {}, testing::symbola(), 400, 600}};

    void text(float x, float y, const std::string& utf8, std::uint32_t key, std::uint32_t colour = 0xFFFFFFFF) {
        CalyvanePlacement placement{};
        placement.version = 1;
        placement.rect.anchor = {x, y, x + 300, y + 40};  // not anchored: the first four are offsets
        calyvanePointAnchor(&placement.transform);
        CalyvaneTextDesc desc{};
        desc.utf8 = utf8.data();
        desc.length = utf8.size();
        desc.fontKey = key;
        desc.colour = colour;
        // An ASSERT in a helper leaves the helper and not the test, so the test goes on after
        // reporting the failure.
        ASSERT_EQ(calyvaneAddText(context.calyvane(), &placement, &desc), CALYVANE_OK);
    }

    void box(float x0, float y0, float x1, float y1, float radius) {
        const CalyvaneBoxDesc desc{offsets(x0, y0, x1, y1), {radius, radius, radius, radius}, 0xFF336699};
        ASSERT_EQ(calyvaneAddBox(context.calyvane(), &desc), CALYVANE_OK);
    }

    // Opens a clipping group that covers the given rectangle. The caller has to close it with
    // calyvanePopGroup before buildMesh, which refuses a frame with an open group.
    void group(float x0, float y0, float x1, float y1) {
        const CalyvaneGroupDesc desc{offsets(x0, y0, x1, y1), {}};
        ASSERT_EQ(calyvanePushGroup(context.calyvane(), &desc), CALYVANE_OK);
    }
};

TEST(UiContextBuildTest, FontFailuresPropagate) {
    EXPECT_EQ(failureOf([] { UiContext({"/nonexistent/font.ttf", {}, {}, 400, 600}); }), "Invalid UI font file");
    // 1001 is one above the highest weight the OpenType weight axis allows, 1000.
    EXPECT_EQ(failureOf([] { UiContext({testing::dejaVuSans(), {}, {}, 1001, 600}); }), "Invalid font weight");
}

TEST_F(UiContextTest, CallbacksRefuseKeysTheyCannotServe) {
    // The callbacks are reached through Calyvane, as the canvas reaches them.
    context.beginFrame(200, 100, 0, 0, false);
    // The callback can't throw through Calyvane's C interface, so the refusal arrives as an error
    // code from the measuring call. Style 1, tested below, is accepted.
    for (std::uint32_t style : {2u, 4u, 8u}) {
        CalyvaneTextDesc desc{};
        desc.utf8 = "ab";
        desc.length = 2;
        desc.fontKey = uiFontKey(16, style);
        float size[2] = {};
        EXPECT_EQ(calyvaneMeasureText(context.calyvane(), &desc, size), CALYVANE_NULL_POINTER) << style;
    }
    CalyvaneTextDesc desc{};
    desc.utf8 = "ab";
    desc.length = 2;
    desc.fontKey = uiFontKey(20, 1);
    float size[2] = {};
    EXPECT_EQ(calyvaneMeasureText(context.calyvane(), &desc, size), CALYVANE_OK);
    EXPECT_FLOAT_EQ(size[1], 20);
    EXPECT_GT(size[0], 15);
    // Ends the frame, showing that refused measurements do not leave the context unusable.
    context.buildMesh();
}

TEST_F(UiContextTest, AFreshContextHasAWholeAtlasToUpload) {
    EXPECT_EQ(context.atlasImage().width, 1024);
    EXPECT_EQ(context.atlasRevision(), 1u);
    EXPECT_TRUE(context.atlasDirtyRects(1).empty());
    ASSERT_EQ(context.atlasDirtyRects(0).size(), 1u);
    EXPECT_EQ(context.atlasDirtyRects(0)[0], (AtlasRect{0, 0, 1024, 512}));
}

TEST_F(UiContextTest, GlyphsSnapToQuarterPixels) {
    // The glyph box starts at the pen plus the glyph's left bearing in whole pixels.
    const std::uint32_t key = uiFontKey(16, 0);
    UiFontSet fonts({testing::dejaVuSans(), {}, {}, 400, 600});
    UiShaper shaper;
    CalyvaneShapedGlyph record{};
    // Shapes the letter apart from the context to learn its box relative to the pen. The expected
    // positions and widths can then be derived from the font and need no fixed numbers.
    shaper.shapeRun(fonts, "l", 1, key, 1, &record);
    struct Case {
        float x0;
        float drawnX;
        int extraWidth;
    } cases[] = {{10.3f, 10, 1}, {10.9f, 11, 0}, {10.0f, 10, 0}, {10.125f, 10, 1}};
    const int plainWidth = static_cast<int>(record.bounds.x1 - record.bounds.x0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        context.beginFrame(400, 100, 0, 0, false);
        // Taking off the left bearing puts the edge of the glyph's box at x0, not the pen.
        text(c.x0 - record.bounds.x0, 10, "l", key);
        const UiMesh& mesh = context.buildMesh();
        ASSERT_EQ(mesh.vertices.size(), 4u);
        EXPECT_EQ(mesh.vertices[0].x, c.drawnX);
        EXPECT_EQ(mesh.vertices[1].x - mesh.vertices[0].x, static_cast<float>(plainWidth + c.extraWidth));
        // The vertical position is snapped to whole pixels, with no quarters.
        EXPECT_EQ(mesh.vertices[0].y, std::round(mesh.vertices[0].y));
        EXPECT_GT(mesh.vertices[0].u, 0);
    }
}

TEST_F(UiContextTest, TextQuadsSampleTheirTilesInTheColour) {
    context.beginFrame(400, 100, 0, 0, false);
    // The colour reads alpha 80, blue FF, green 80, red 00 from the highest byte down, which gives
    // the channel values expected below.
    text(5, 5, "Hi \U0001F000", uiFontKey(20, 0), 0x80FF8000);
    const UiMesh& mesh = context.buildMesh();
    ASSERT_EQ(mesh.vertices.size(), 12u);  // the space draws nothing
    // Three quads of four vertices, with two triangles or six indices for each.
    ASSERT_EQ(mesh.indices.size(), 18u);
    const Image& atlas = context.atlasImage();
    for (std::size_t q = 0; q < 3; ++q) {
        const UiVertex& a = mesh.vertices[q * 4];
        const UiVertex& c = mesh.vertices[q * 4 + 2];
        // Corners 0 and 2 are opposite. The texture area must be as many pixels wide and high as
        // the quad, so that glyphs are drawn unscaled and stay sharp.
        EXPECT_NEAR((c.u - a.u) * static_cast<float>(atlas.width), c.x - a.x, 1e-3);
        EXPECT_NEAR((c.v - a.v) * static_cast<float>(atlas.height), c.y - a.y, 1e-3);
        EXPECT_FLOAT_EQ(a.r, 0);
        EXPECT_NEAR(a.g, 128.0 / 255, 1e-6);
        EXPECT_FLOAT_EQ(a.b, 1);
        EXPECT_NEAR(a.a, 128.0 / 255, 1e-6);
    }
    // The game tile came from the symbols font: a tile with ink in the atlas.
    const UiVertex& tile = mesh.vertices[8];
    int ink = 0;
    // Turns texture coordinates back into atlas pixels, then sums alpha over a 10 by 10 block at
    // the tile's corner.
    const int x0 = static_cast<int>(tile.u * static_cast<float>(atlas.width));
    const int y0 = static_cast<int>(tile.v * static_cast<float>(atlas.height));
    for (int y = y0; y < y0 + 10; ++y) {
        for (int x = x0; x < x0 + 10; ++x) ink += atlas.rgba[(static_cast<std::size_t>(y) * atlas.width + x) * 4 + 3];
    }
    EXPECT_GT(ink, 0);
    EXPECT_FALSE(context.atlasDirtyRects(1).empty());
}

TEST_F(UiContextTest, ClipGroupsIntersectWithTheirAncestors) {
    context.beginFrame(400, 300, 0, 0, false);
    group(10, 10, 200, 200);
    group(100, 50, 300, 150);
    // The groups share x from 100 to 200 and y from 50 to 150, which is the clip this box must
    // carry.
    box(120, 60, 140, 80, 0);
    calyvanePopGroup(context.calyvane());
    group(250, 250, 300, 300);  // does not meet its parent
    text(260, 260, "Hidden", uiFontKey(16, 0));
    // The group reaches from 250 on while its ancestor ends at 200, so their common area is empty
    // and neither text nor box may produce vertices.
    box(260, 260, 280, 280, 0);
    calyvanePopGroup(context.calyvane());
    calyvanePopGroup(context.calyvane());
    box(0, 0, 5, 5, 0);
    const UiMesh& mesh = context.buildMesh();
    // Two boxes with square corners make 8 vertices, which shows that the hidden group added none.
    ASSERT_EQ(mesh.vertices.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.vertices[i].clipX0, 100);
        EXPECT_EQ(mesh.vertices[i].clipY0, 50);
        EXPECT_EQ(mesh.vertices[i].clipX1, 200);
        EXPECT_EQ(mesh.vertices[i].clipY1, 150);
        // The last box lies outside the groups. Its clip is zero although it has an area and is
        // drawn, so zero here means not clipped.
        EXPECT_EQ(mesh.vertices[i + 4].clipX1, 0);
    }
}

TEST_F(UiContextTest, SpritesDrawFromTheirAtlasCells) {
    ASSERT_TRUE(context.putImage(42, solid(30, 20, 90)));
    context.beginFrame(400, 300, 0, 0, false);
    group(0, 0, 400, 300);
    // Position (10, 20) is followed by a size of 60 by 40, so the bottom edge is at y = 60. That
    // is twice the size of the stored image.
    const UiSprite sprites[] = {{42, 10, 20, 60, 40, 0xFF0000FF, 0}};
    context.drawSprites(sprites);
    calyvanePopGroup(context.calyvane());
    const UiMesh& mesh = context.buildMesh();
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices[0].x, 10);
    EXPECT_EQ(mesh.vertices[2].y, 60);
    // The first cell's picture starts at (1025, 1) in an atlas widened to 2048. The right edge is
    // 1025 + 30 and the lower one 1 + 20, taken from the image and not from the drawn size.
    EXPECT_FLOAT_EQ(mesh.vertices[0].u, 1025.0f / 2048);
    EXPECT_FLOAT_EQ(mesh.vertices[2].u, 1055.0f / 2048);
    EXPECT_FLOAT_EQ(mesh.vertices[2].v, 21.0f / 512);
    // In 0xFF0000FF the lowest byte is red, so red is 1 and green 0.
    EXPECT_EQ(mesh.vertices[0].r, 1);
    EXPECT_EQ(mesh.vertices[0].g, 0);
    EXPECT_EQ(mesh.vertices[0].clipX1, 400);
}

TEST_F(UiContextTest, SpriteErrors) {
    ASSERT_TRUE(context.putImage(1, solid(8, 8, 1)));
    const float inf = INFINITY;
    struct Case {
        UiSprite sprite;
        const char* message;
    } cases[] = {
        {{2, 0, 0, 8, 8, 0xFFFFFFFF, 0}, "Unknown UI image key"},
        {{1, 0, 0, 0, 8, 0xFFFFFFFF, 0}, "Invalid UI sprite bounds"},
        {{1, 0, 0, 8, -1, 0xFFFFFFFF, 0}, "Invalid UI sprite bounds"},
        {{1, inf, 0, 8, 8, 0xFFFFFFFF, 0}, "Invalid UI sprite bounds"},
    };
    context.beginFrame(400, 300, 0, 0, false);
    for (const Case& c : cases) {
        const UiSprite sprites[] = {c.sprite};
        EXPECT_EQ(failureOf([&] { context.drawSprites(sprites); }), c.message);
    }
    // An empty list is accepted, and the mesh below is empty too, so the failed calls left nothing
    // behind in the frame.
    context.drawSprites({});
    EXPECT_TRUE(context.buildMesh().vertices.empty());
}

TEST_F(UiContextTest, SpriteItemsPastTheListAreSkippedAndResetKeysFail) {
    ASSERT_TRUE(context.putImage(1, solid(8, 8, 1)));
    context.beginFrame(400, 300, 0, 0, false);
    // The payload refers to entries of the frame's sprite list, which is empty because drawSprites
    // was not called. It is a local array and has to outlive buildMesh, where the item is handled.
    const std::uint64_t payload[2] = {0, 5};
    CalyvaneCustomDesc desc{};
    calyvaneFillAnchor(&desc.rect, 0);
    desc.tag = UI_SPRITE_TAG;
    desc.data = payload;
    desc.size = sizeof payload;
    ASSERT_EQ(calyvaneAddCustom(context.calyvane(), &desc), CALYVANE_OK);
    EXPECT_TRUE(context.buildMesh().vertices.empty());

    context.beginFrame(400, 300, 0, 0, false);
    const UiSprite sprites[] = {{1, 0, 0, 8, 8, 0xFFFFFFFF, 0}};
    context.drawSprites(sprites);
    const std::uint32_t revision = context.atlasRevision();
    // The reset comes between drawing and building. The sprite was checked when it was recorded,
    // but its key is looked up again for the mesh and is gone by then. A reset must therefore not
    // fall between the two steps.
    context.resetAtlas();
    EXPECT_EQ(context.atlasRevision(), revision + 1);
    ASSERT_EQ(context.atlasDirtyRects(revision).size(), 1u);
    // The sprite had widened the image to 2048, and the reset takes it back to its first size.
    EXPECT_EQ(context.atlasDirtyRects(revision)[0], (AtlasRect{0, 0, 1024, 512}));
    EXPECT_THROW(context.buildMesh(), std::out_of_range);
}

TEST_F(UiContextTest, FrameMisuseIsReported) {
    context.beginFrame(100, 100, 0, 0, false);
    // A frame has to be closed by buildMesh before another can begin.
    EXPECT_EQ(failureOf([&] { context.beginFrame(100, 100, 0, 0, false); }), "Invalid Calyvane frame operation");
    group(0, 0, 50, 50);
    // The group is still open, so the frame can't be completed.
    EXPECT_EQ(failureOf([&] { context.buildMesh(); }), "Invalid Calyvane frame operation");
}

TEST_F(UiContextTest, GlyphsAtPositionsThatAreNotFiniteDrawNothing) {
    const std::uint32_t key = uiFontKey(16, 0);
    struct Case {
        const char* name;
        float x, y;
    } cases[] = {{"NaN x", NAN, 10},
                 {"NaN y", 10, NAN},
                 {"infinite x", INFINITY, 10},
                 {"x beyond a float's quarter pixels", 1e38f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.beginFrame(400, 100, 0, 0, false);
        const std::uint32_t revision = context.atlasRevision();
        text(c.x, c.y, "l", key);
        const UiMesh& mesh = context.buildMesh();
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.indices.empty());
        // The position has to be judged before the tile is requested, or the atlas would change
        // for a glyph that is not drawn.
        EXPECT_EQ(context.atlasRevision(), revision);  // no tile rasterised for it
    }
    // A finite glyph after them is still drawn.
    context.beginFrame(400, 100, 0, 0, false);
    text(10, 10, "l", key);
    // The same context still draws the same letter, so the skipped glyphs left no lasting state.
    EXPECT_EQ(context.buildMesh().vertices.size(), 4u);
}

TEST_F(UiContextTest, TooMuchTextIsACapacityError) {
    context.beginFrame(100, 100, 0, 0, false);
    // The division rounds down to 29127, and 29127 * 72 = 2097144 stays within 2097152. One letter
    // more gives 2097216 and goes past it.
    const std::string text(2097152 / 72 + 1, 'x');
    CalyvaneTextDesc desc{};
    desc.utf8 = text.data();
    desc.length = text.size();
    desc.fontKey = uiFontKey(10, 0);
    float size[2] = {};
    EXPECT_EQ(calyvaneMeasureText(context.calyvane(), &desc, size), CALYVANE_CAPACITY);
    // Running out of capacity is reported by the call and does not break the frame, which can
    // still be closed.
    context.buildMesh();
}

}  // namespace
}  // namespace korvel
