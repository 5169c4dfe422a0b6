/*
 * Draws shapes through ryx::Painter into a Calyvane frame, ends the frame and checks the batches
 * and boxes that come out. The fixture opens a frame before each test, and batches() closes it and
 * decodes its items in drawing order, so a test draws first and calls batches() once at the end.
 * Refused input is checked through the text of the exception. The clip scope tests share the
 * fixture and look at the frame's groups and item parents instead.
 */
#include "render/ryx/painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/ryx/batch.h"
#include "render/ryx/clip_scope.h"
#include "tests/render/support/calyvane_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
// The float nearest to a full turn; arcs that sweep this much in either direction come out as
// closed loops.
constexpr float kTwoPi = 6.2831855f;
// Alpha is the top byte, so this is opaque; colours with a zero top byte are used below for shapes
// that must vanish.
constexpr uint32_t kRed = 0xFF0000FF;

class RyxPainter : public korvel::testing::CalyvaneFixture {
protected:
    void SetUp() override {
        create(64, 64 * 1024);
        begin();
    }

    // Ends the frame and decodes every item that is a batch.
    std::vector<ryx::Batch> batches() {
        // Kept in the member so that a test can still inspect items that are not batches, such as
        // boxes, after this returns.
        frame = end();
        std::vector<ryx::Batch> out;
        for (uint64_t i = 0; i < frame.itemCount; ++i) {
            const ryx::Batch batch = ryx::decodeBatch(frame, frame.items[i]);
            // A custom item that fails to decode is reported here, since leaving it out silently
            // would only shift the later indices.
            EXPECT_TRUE(batch.valid || frame.items[i].kind != CALYVANE_ITEM_CUSTOM) << i;
            if (batch.valid) out.push_back(batch);
        }
        return out;
    }

    CalyvaneFrame frame{};
};

// Runs the call and returns the text of the std::exception it throws, or an empty string when it
// throws nothing. Comparing with "" therefore states that the call was accepted.
template <typename F>
std::string messageOf(F&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(RyxPainterConstruction, RefusesANullInstance) {
    EXPECT_EQ(messageOf([] { ryx::Painter painter(nullptr); }), "Invalid Calyvane instance");
}

TEST_F(RyxPainter, ArcSegmentsGrowWithTheRootOfTheRadiusAndAreCapped) {
    struct Case {
        const char* name;
        float radius, start, end;
        uint32_t kind;
        uint32_t count;
    };
    // The segments are ceil(sqrt(radius) * sweep * 1.5), held between 4 and 1024. Radius 100 over
    // a full turn gives 94.2, so 95; radius 1 over pi / 4 gives 1.2, raised to 4. A strip has one
    // vertex more than segments, hence 5, while a loop leaves out the repeated end point and has
    // as many vertices as segments.
    const Case cases[] = {
        {"radius 1, quarter of a half turn", 1, 0, kPi / 4, ryx::RYX_STRIP, 5},
        {"circle of radius 100", 100, 0, kTwoPi, ryx::RYX_LOOP, 95},
        {"sweep of minus a full turn", 100, kTwoPi, 0, ryx::RYX_LOOP, 95},
        {"tiny full circle keeps 4 segments", 0.01f, 0, kTwoPi, ryx::RYX_LOOP, 4},
        {"huge circle is capped at 1024", 1e6f, 0, kTwoPi, ryx::RYX_LOOP, 1024},
        {"half turn of radius 16", 16, 0, kPi, ryx::RYX_STRIP, 20},  // ceil(4 * pi * 1.5) = 19 segments
    };
    ryx::Painter painter(instance);
    for (const Case& c : cases) painter.arc(0, 0, c.radius, c.start, c.end, kRed, 2.0f);
    const std::vector<ryx::Batch> drawn = batches();
    ASSERT_EQ(drawn.size(), std::size(cases));
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(drawn[i].kind, cases[i].kind);
        EXPECT_EQ(drawn[i].count, cases[i].count);
        EXPECT_EQ(drawn[i].width, 2.0f);
    }
}

TEST_F(RyxPainter, AnOpenArcRunsFromItsStartExactlyToItsEnd) {
    ryx::Painter painter(instance);
    painter.arc(50, 60, 10, 0.3f, 2.0f, kRed, 1.0f);
    const std::vector<ryx::Batch> drawn = batches();
    ASSERT_EQ(drawn.size(), 1u);
    const ryx::Batch& arc = drawn[0];
    EXPECT_FLOAT_EQ(arc.vertices[0].x, 50 + 10 * std::cos(0.3f));
    // The last vertex must come from the end angle itself, not from a sum of steps that gathers
    // rounding error.
    EXPECT_FLOAT_EQ(arc.vertices[arc.count - 1].x, static_cast<float>(50 + 10 * std::cos(double(2.0f))));
    EXPECT_FLOAT_EQ(arc.vertices[arc.count - 1].y, static_cast<float>(60 + 10 * std::sin(double(2.0f))));
    // Both 0.3 and 2.0 lie within atan2's range, so the angles do not wrap and must rise strictly;
    // -1 is below the first.
    double previous = -1;
    for (uint32_t i = 0; i < arc.count; ++i) {
        const double angle = std::atan2(arc.vertices[i].y - 60, arc.vertices[i].x - 50);
        EXPECT_NEAR(std::hypot(arc.vertices[i].x - 50, arc.vertices[i].y - 60), 10, 1e-4);
        EXPECT_GT(angle, previous);
        previous = angle;
        EXPECT_EQ(arc.vertices[i].colour, kRed);
        EXPECT_EQ(arc.vertices[i].extra, 0.0f);
    }
    // The item's origin stays at zero, so the vertices carry the coordinates as they were passed
    // in.
    EXPECT_EQ(arc.originX, 0.0f);
}

// A radius of zero or less, or a sweep of about a millionth, returns quietly, while NaN and
// infinity throw. A circle of width 0 passes the arc check and is refused later as a batch,
// because a loop needs a positive width. None of these leaves an item behind.
TEST_F(RyxPainter, DegenerateArcsDrawNothingAndNonFiniteOnesAreRefused) {
    ryx::Painter painter(instance);
    painter.arc(0, 0, 0, 0, 1, kRed, 1);
    painter.arc(0, 0, -1, 0, 1, kRed, 1);
    painter.arc(0, 0, 5, 1, 1.000001f, kRed, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(messageOf([&] { painter.arc(0, 0, nan, 0, 1, kRed, 1); }), "Invalid Ryx arc");
    EXPECT_EQ(messageOf([&] { painter.arc(0, 0, 5, 0, inf, kRed, 1); }), "Invalid Ryx arc");
    EXPECT_EQ(messageOf([&] { painter.circle({0, 0}, inf, kRed, 1); }), "Invalid Ryx arc");
    EXPECT_EQ(messageOf([&] { painter.circle({0, 0}, 5, kRed, 0); }), "Invalid Ryx batch");
    EXPECT_TRUE(batches().empty());
}

TEST_F(RyxPainter, RoundedOutlinesClampTheRadiusAndCountCornerSegments) {
    struct Case {
        const char* name;
        ryx::Box box;
        float radius;
        uint32_t count;  // 0: nothing drawn
    };
    // The radius is cut to half the shorter side, so 9 in a 10 x 4 box becomes 2. Each corner adds
    // its segments plus one vertices: 4 * (3 + 1) = 16, 4 * (20 + 1) = 84 and, at the cap, 4 * (40
    // + 1) = 164.
    const Case cases[] = {
        {"10 x 4 with radius 9 uses 2", {0, 0, 10, 4}, 9, 16},
        {"radius 0.4 is the plain loop", {0, 0, 10, 4}, 0.4f, 4},
        {"negative radius is 0", {0, 0, 10, 4}, -3, 4},
        {"radius 100 gets 20 per corner", {0, 0, 200, 200}, 100, 84},
        {"radius 1000 is capped at 40 per corner", {0, 0, 2000, 2000}, 1000, 164},
        {"zero width", {0, 0, 0, 4}, 2, 0},
        {"negative height", {0, 0, 10, -4}, 2, 0},
    };
    ryx::Painter painter(instance);
    for (const Case& c : cases) painter.strokeRoundedBox(c.box, kRed, 1.5f, c.radius);
    const std::vector<ryx::Batch> drawn = batches();
    size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shapes that draw nothing do not advance next, so the final comparison also catches a
        // batch that should not exist.
        if (c.count == 0) continue;
        ASSERT_LT(next, drawn.size());
        EXPECT_EQ(drawn[next].kind, ryx::RYX_LOOP);
        EXPECT_EQ(drawn[next].count, c.count);
        EXPECT_EQ(drawn[next].width, 1.5f);
        ++next;
    }
    EXPECT_EQ(next, drawn.size());
}

TEST_F(RyxPainter, RoundedOutlineCornersRunClockwiseFromTheTopRight) {
    ryx::Painter painter(instance);
    painter.strokeRoundedBox({10, 20, 10, 4}, kRed, 1, 9);  // r = 2, 3 segments a corner
    painter.strokeRoundedBox({10, 20, 10, 4}, kRed, 1, 0.4f);
    const std::vector<ryx::Batch> drawn = batches();
    ASSERT_EQ(drawn.size(), 2u);
    const ryx::Vertex* v = drawn[0].vertices;
    const float expected[][2] = {{18, 20}, {20, 22}, {20, 22}, {18, 24}, {12, 24}, {10, 22}, {10, 22}, {12, 20}};
    // The first and last vertex of each corner's four. With r = 2 in a box 4 high the vertical
    // sides shrink to nothing, so vertices 3 and 4 meet at (20, 22), and 11 and 12 at (10, 22).
    const int indices[] = {0, 3, 4, 7, 8, 11, 12, 15};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(indices[i]);
        EXPECT_NEAR(v[indices[i]].x, expected[i][0], 1e-5);
        EXPECT_NEAR(v[indices[i]].y, expected[i][1], 1e-5);
    }
    const ryx::Vertex* plain = drawn[1].vertices;
    // The plain loop begins at the top left, unlike the rounded one.
    const float corners[][2] = {{10, 20}, {20, 20}, {20, 24}, {10, 24}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plain[i].x, corners[i][0]);
        EXPECT_EQ(plain[i].y, corners[i][1]);
    }
}

// Infinity has to be refused before the clamp, which would otherwise turn it into an ordinary
// radius of 5 here.
TEST_F(RyxPainter, RefusesANonFiniteCornerRadius) {
    ryx::Painter painter(instance);
    EXPECT_EQ(messageOf([&] {
                  painter.strokeRoundedBox({0, 0, 10, 10}, kRed, 1, std::numeric_limits<float>::infinity());
              }),
              "Invalid Ryx corner radius");
}

TEST_F(RyxPainter, DegenerateShapesAddNoItemButEqualLinePointsDo) {
    ryx::Painter painter(instance);
    painter.dot({5, 5}, 3, 0x00FFFFFF);
    painter.dot({5, 5}, 0, kRed);
    painter.fillBox({0, 0, 0, 10}, kRed, 0);
    painter.fillBox({0, 0, 10, -1}, kRed, 0);
    painter.fillBox({0, 0, 10, 10}, 0x00FFFFFF, 0);
    // Zero alpha, a zero radius and an empty or negative side are each dropped before anything
    // reaches the instance.
    EXPECT_EQ(instance->ops->itemCount(instance), 0u);
    painter.line({3, 4}, {3, 4}, kRed, 1);
    painter.dot({5, 6}, 2.5f, kRed);
    painter.triangle({0, 0}, {4, 0}, {0, 4}, 0x8000FF00);
    painter.fillBox({1, 2, 3, 4}, kRed, 1.5f);
    const std::vector<ryx::Batch> drawn = batches();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].kind, ryx::RYX_LINES);
    EXPECT_EQ(drawn[0].count, 2u);
    EXPECT_EQ(drawn[1].kind, ryx::RYX_POINTS);
    EXPECT_EQ(drawn[1].width, 1.0f);
    // A dot's radius travels in the vertex's extra field, while the batch width stays 1.
    EXPECT_EQ(drawn[1].vertices[0].extra, 2.5f);
    EXPECT_EQ(drawn[2].kind, ryx::RYX_TRIANGLES);
    EXPECT_EQ(drawn[2].width, 1.0f);
    EXPECT_EQ(drawn[2].vertices[2].colour, 0x8000FF00u);
    // fillBox submits a Calyvane box rather than a batch, so it is the fourth item but absent from
    // drawn. Its width and height become far edges: 1 + 3 = 4 and 2 + 4 = 6.
    const CalyvaneItem& box = frame.items[3];
    EXPECT_EQ(box.kind, CALYVANE_ITEM_BOX);
    EXPECT_EQ(box.rect.x1, 4.0f);
    EXPECT_EQ(box.rect.y1, 6.0f);
    EXPECT_EQ(box.box.radii[3], 1.5f);
    EXPECT_EQ(box.box.colour, kRed);
}

TEST_F(RyxPainter, SubmitBatchRefusesInvalidBatches) {
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t count;
        float width;
        float x;
        bool valid;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Lines need pairs, strips at least two vertices, loops three and triangles multiples of
    // three. Width must be finite for points too, but only lines, strips and loops need it above
    // zero.
    const Case cases[] = {
        {"lines with three vertices", ryx::RYX_LINES, 3, 1, 0, false},
        {"lines of width 0", ryx::RYX_LINES, 2, 0, 0, false},
        {"strip with one vertex", ryx::RYX_STRIP, 1, 1, 0, false},
        {"loop with width 0", ryx::RYX_LOOP, 3, 0, 0, false},
        {"loop of two", ryx::RYX_LOOP, 2, 1, 0, false},
        {"triangles of four", ryx::RYX_TRIANGLES, 4, 1, 0, false},
        {"unknown kind", 5, 3, 1, 0, false},
        {"infinite width", ryx::RYX_POINTS, 1, std::numeric_limits<float>::infinity(), 0, false},
        {"NaN vertex", ryx::RYX_POINTS, 1, 1, nan, false},
        {"points of width 0", ryx::RYX_POINTS, 1, 0, 0, true},
        {"triangles of width 0", ryx::RYX_TRIANGLES, 3, 0, 0, true},
        {"strip of two", ryx::RYX_STRIP, 2, 0.5f, 0, true},
    };
    ryx::Painter painter(instance);
    size_t accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ryx::Vertex> vertices(c.count, ryx::Vertex{c.x, 1, kRed, 0});
        EXPECT_EQ(messageOf([&] { painter.submitBatch(c.kind, vertices, c.width); }),
                  c.valid ? "" : "Invalid Ryx batch");
        accepted += c.valid;
    }
    // Lines of width 0 are refused above, so the empty check has to come before the validation.
    painter.submitBatch(ryx::RYX_LINES, {}, 0);  // empty: nothing
    EXPECT_EQ(batches().size(), accepted);
}

TEST_F(RyxPainter, CalyvaneFailuresBecomeExceptions) {
    CalyvaneInstance* small = nullptr;
    const CalyvaneDesc desc = korvel::testing::stubDesc(1, 64);
    ASSERT_EQ(calyvaneCreate(&desc, &small), CALYVANE_OK);
    ryx::Painter painter(small);
    const CalyvaneFrameDesc frameDesc{{0, 0, 10, 10}, 0};
    ASSERT_EQ(calyvaneBeginFrame(small, &frameDesc), CALYVANE_OK);
    // No layer is open yet. The line's 16 + 2 * 16 = 48 bytes would fit in 64, so this failure is
    // not one of capacity and has its own message.
    EXPECT_EQ(messageOf([&] { painter.line({0, 0}, {1, 1}, kRed, 1); }), "Cannot submit Ryx batch to Calyvane");
    EXPECT_EQ(messageOf([&] { painter.fillBox({0, 0, 1, 1}, kRed, 0); }), "Calyvane error 6");
    const CalyvanePlacement placement = korvel::testing::fillPlacement();
    const CalyvaneLayerDesc layer{};
    ASSERT_EQ(calyvanePushRootLayer(small, &placement, &layer), CALYVANE_OK);
    // 64 bytes of scratch cannot hold a circle of 95 vertices; one item fits, a second does not.
    EXPECT_EQ(messageOf([&] { painter.circle({5, 5}, 100, kRed, 1); }), "Ryx exceeded Calyvane frame capacity");
    // This succeeds only if the refused circle did not use up the single item slot.
    painter.fillBox({0, 0, 1, 1}, kRed, 0);
    EXPECT_THROW(painter.fillBox({0, 0, 1, 1}, kRed, 0), std::length_error);
    EXPECT_EQ(messageOf([&] { painter.fillBox({0, 0, 1, 1}, kRed, 0); }), "Ryx exceeded Calyvane frame capacity");
    calyvaneDestroy(small);
}

using RyxClipScope = RyxPainter;

TEST_F(RyxClipScope, ClipsWhatIsDrawnInsideAndPopsOnceWhenMoved) {
    ryx::Painter painter(instance);
    ASSERT_EQ(group(0, 0, 500, 500), CALYVANE_OK);
    {
        ryx::ClipScope outer(instance, {10, 20, 30, 40});
        painter.fillBox({0, 0, 5, 5}, kRed, 0);
        {
            ryx::ClipScope inner(instance, {15, 25, 100, 100});
            // Were the moved-from scope to pop as well, outer's group would close early: the next
            // box would get parent 1, and the explicit calyvanePopGroup below would find nothing
            // to pop.
            ryx::ClipScope moved(std::move(inner));
            painter.line({0, 0}, {1, 1}, kRed, 1);
        }
        painter.fillBox({0, 0, 5, 5}, kRed, 0);
    }
    // The moved-from scope popped nothing, so the group pushed first is still open.
    EXPECT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    painter.fillBox({0, 0, 5, 5}, kRed, 0);
    frame = end();
    ASSERT_EQ(frame.groupCount, 3u);
    EXPECT_EQ(frame.groups[1].parent, 1u);
    EXPECT_EQ(frame.groups[1].clip.x0, 10.0f);
    EXPECT_EQ(frame.groups[1].clip.y1, 60.0f);
    EXPECT_EQ(frame.groups[2].parent, 2u);
    // Parents are group numbers counted from 1, with 0 for no group: outer is 2 and the moved
    // scope 3.
    const uint64_t parents[] = {2, 3, 2, 0};
    ASSERT_EQ(frame.itemCount, 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.items[i].parent, parents[i]) << i;
}

TEST_F(RyxClipScope, AFailedPushThrowsAndPopsNothing) {
    // Without a layer the push fails. The constructor throws, so no destructor runs and no pop is
    // attempted.
    calyvanePopLayer(instance);
    EXPECT_EQ(messageOf([&] { ryx::ClipScope scope(instance, {0, 0, 1, 1}); }), "Calyvane error 6");
    CalyvaneFrame ended{};
    // The layer is already popped, so the frame is ended directly; success shows that no group was
    // left open.
    EXPECT_EQ(calyvaneEndFrame(instance, &ended), CALYVANE_OK);
}

}  // namespace
