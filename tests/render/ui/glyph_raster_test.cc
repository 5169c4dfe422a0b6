/*
 * Draws small outlines and real font glyphs, then compares the resulting alpha with areas worked
 * out by hand. The first tests fill a GlyphOutline directly and pass its segments to
 * rasterizeGlyph or measure them, so a failure there points at flattening or coverage and not at
 * fonts. The later tests go through drawGlyph, which takes a character through a UiFontSet and a
 * UiAtlas and copies the alpha of its tile out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/ui/glyph_outline.h"
#include "render/ui/glyph_rasterizer.h"
#include "render/ui/ui_atlas.h"
#include "tests/render/ui/test_fonts.h"

namespace korvel {
namespace {

Image clearImage(int width, int height) {
    return {width, height, std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, 0)};
}

// Pixels are four bytes, row after row, with alpha last. There is no range check, so x and y must
// lie inside the image.
unsigned char alphaAt(const Image& image, int x, int y) {
    return image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

// A closed axis-aligned rectangle, clockwise in y-down pixels when `clockwise`.
void addRectangle(GlyphOutline& outline, float x0, float y0, float x1, float y1, bool clockwise) {
    // lineTo draws from `current`, so the start corner has to be set before the first edge is
    // added.
    outline.contourStart = outline.current = {x0, y0};
    if (clockwise) {
        // Goes along the top edge first, then down the right side. The list ends at the start
        // corner, so the contour is closed by an edge of its own.
        for (OutlinePoint p : {OutlinePoint{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) outline.lineTo(p);
    } else {
        // Visits the same corners down the left side first, which turns the sign of the winding.
        for (OutlinePoint p : {OutlinePoint{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}) outline.lineTo(p);
    }
}

TEST(GlyphRasterTest, CoverageIsExactAreaInEighthRows) {
    GlyphOutline outline;
    // The edges at 0.5 and 2.5 lie on eighth-row boundaries, so sampling rows loses nothing. Pixel
    // (0,0) is a quarter covered, 0.25 * 255 = 63.75, which gives 64. Pixel (1,0) is half covered,
    // 127.5, which gives 128.
    addRectangle(outline, 0.5f, 0.5f, 2.5f, 2.5f, true);
    EXPECT_EQ(outline.segments.size(), 2u);  // the horizontal edges are dropped
    Image image = clearImage(3, 3);
    rasterizeGlyph(outline.segments, image, 0, 0, 3, 3);
    struct Case {
        int x, y;
        unsigned char alpha;
    } cases[] = {{0, 0, 64}, {1, 0, 128}, {1, 1, 255}, {2, 1, 128}, {2, 2, 64}};
    for (const Case& c : cases) EXPECT_EQ(alphaAt(image, c.x, c.y), c.alpha) << c.x << "," << c.y;
}

// Where both rectangles run the same way the winding number in the middle is 2, which is not zero,
// so the overlap stays filled. A reversed inner rectangle brings it to 1 - 1 = 0 and leaves a
// hole. Pixel (3,3) lies in the inner square from 2 to 4, while (0,0) lies in the outer one alone
// and must be solid in both cases.
TEST(GlyphRasterTest, NonzeroWindingKeepsOverlapsAndCutsReversedHoles) {
    struct Case {
        bool innerClockwise;
        unsigned char centre;
    } cases[] = {{true, 255}, {false, 0}};
    for (const Case& c : cases) {
        GlyphOutline outline;
        addRectangle(outline, 0, 0, 6, 6, true);
        addRectangle(outline, 2, 2, 4, 4, c.innerClockwise);
        Image image = clearImage(6, 6);
        rasterizeGlyph(outline.segments, image, 0, 0, 6, 6);
        EXPECT_EQ(alphaAt(image, 3, 3), c.centre);
        EXPECT_EQ(alphaAt(image, 0, 0), 255);
    }
}

TEST(GlyphRasterTest, CurvesFlattenCloseToTheCurve) {
    // A quarter circle of radius 40 as one cubic and as two quadratics (which stray from the
    // circle by up to 0.13 themselves).
    const float k = 0.5522847f * 40;
    GlyphOutline cubic;
    cubic.current = {40, 0};
    flattenCubic(cubic, {40, k}, {k, 40}, {0, 40});
    GlyphOutline quadratic;
    quadratic.current = {40, 0};
    // The control point is 40 * tan(22.5°) = 16.57, and the joint at 28.28 is 40 / sqrt(2), the
    // middle of the arc.
    flattenQuadratic(quadratic, {40, 16.57f}, {28.28f, 28.28f});
    flattenQuadratic(quadratic, {16.57f, 40}, {0, 40});
    // `onCurve` bounds how far segment ends may stray from radius 40, and `chord` does so for
    // segment midpoints. Midpoints get more room because a chord cuts inside the arc. The
    // quadratic limits also have to hold the curve's own error.
    struct Case {
        const GlyphOutline* outline;
        double onCurve, chord;
    } cases[] = {{&cubic, 0.02, 0.1}, {&quadratic, 0.14, 0.25}};
    for (const auto& [outline, onCurve, chord] : cases) {
        // Without this check an outline with no segments would pass the loop below untested.
        ASSERT_GT(outline->segments.size(), 8u);
        for (const OutlineSegment& s : outline->segments) {
            EXPECT_NEAR(std::hypot(s.x1, s.y1), 40, onCurve);
            EXPECT_NEAR(std::hypot((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2), 40, chord);
        }
        // The last point must be the given end exactly, not a computed one close to it, or the
        // next edge would start slightly off.
        EXPECT_EQ(outline->current.x, 0);
        EXPECT_EQ(outline->current.y, 40);
    }
}

// The glyph's alpha in its tile, drawn through the atlas.
struct DrawnGlyph {
    GlyphTile tile;
    long long total = 0;
    std::vector<unsigned char> alpha;
};

DrawnGlyph drawGlyph(const std::filesystem::path& font, float weight, hb_codepoint_t character, float px) {
    const UiFontSet fonts({font, {}, {}, weight, 600});
    UiAtlas atlas;
    hb_codepoint_t glyph = 0;
    // The atlas takes glyph ids, not characters, so the character is mapped through the font
    // first.
    hb_font_get_nominal_glyph(fonts.regular.get(), character, &glyph);
    DrawnGlyph drawn;
    drawn.tile = atlas.glyph(fonts, uiFontKey(px, 0), glyph, 0);
    for (int y = 0; y < drawn.tile.height; ++y) {
        for (int x = 0; x < drawn.tile.width; ++x) {
            // The tile's x and y are atlas pixels. Copying row by row makes `alpha` indexable as y
            // * width + x.
            drawn.alpha.push_back(alphaAt(atlas.image(), drawn.tile.x + x, drawn.tile.y + y));
            drawn.total += drawn.alpha.back();
        }
    }
    return drawn;
}

TEST(GlyphRasterTest, QuadraticAndCubicOutlinesDrawARing) {
    // The TrueType file holds quadratic curves and the CFF one cubic curves, so both flattening
    // paths run.
    for (const auto& font : {testing::dejaVuSans(), testing::interCff()}) {
        SCOPED_TRACE(font.filename().string());
        const DrawnGlyph o = drawGlyph(font, 400, 'O', 40);
        ASSERT_GT(o.tile.width, 20);
        const int w = o.tile.width;
        const int mid = o.tile.height / 2;
        EXPECT_EQ(o.alpha[static_cast<std::size_t>(mid * w + w / 2)], 0);  // the counter is empty
        // Column 1 is read instead of column 0, since the outermost column may be only partly
        // covered by the curve.
        EXPECT_EQ(o.alpha[static_cast<std::size_t>(mid * w + 1)], 255);    // the left stroke is solid
        EXPECT_EQ(o.alpha[static_cast<std::size_t>(w - 2 + mid * w)], 255);
        EXPECT_LT(o.alpha[0], 64);  // the corners are outside the ring
    }
}

// An 'l' is little more than one upright stroke, so its width and its summed alpha follow the
// weight closely.
TEST(GlyphRasterTest, HeavierWeightsDrawMoreInk) {
    const DrawnGlyph light = drawGlyph(testing::interVariable(), 100, 'l', 40);
    const DrawnGlyph heavy = drawGlyph(testing::interVariable(), 900, 'l', 40);
    EXPECT_GT(heavy.tile.width, light.tile.width);
    EXPECT_GT(heavy.total, 3 * light.total);
}

}  // namespace
}  // namespace korvel
