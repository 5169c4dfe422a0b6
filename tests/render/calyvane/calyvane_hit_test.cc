/*
 * Sets a pointer state, runs frames that hit-test regions and checks what the returned CalyvaneHit
 * says about the pointer, the active id and whether the region is hot. The instance carries the
 * pointer state and the active id from one frame to the next, so the order of the frames within a
 * test matters.
 */
#include <gtest/gtest.h>

#include "render/calyvane/calyvane.h"
#include "tests/render/support/calyvane_fixture.h"

namespace {

using korvel::testing::CalyvaneFixture;

using CalyvaneHits = CalyvaneFixture;

TEST_F(CalyvaneHits, PressAndReleaseBetweenFramesShowInSuccessiveFrames) {
    create(8, 64);
    struct Step {
        bool down;
        uint32_t state;
        uint32_t activeAfter;  // after the frame's hit test of id 5 over the pointer
    };
    // The state comes from comparing down with the frame before: up to down gives PRESSED, down to
    // down HELD, down to up RELEASED. The active id outlives the release by that one frame and is
    // 0 in the next.
    const Step steps[] = {
        {false, CALYVANE_POINTER_UP, 0},       {true, CALYVANE_POINTER_PRESSED, 5}, {true, CALYVANE_POINTER_HELD, 5},
        {false, CALYVANE_POINTER_RELEASED, 5}, {false, CALYVANE_POINTER_UP, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        ASSERT_EQ(calyvaneSetPointerState(instance, 1, 15, 15, step.down), CALYVANE_OK);
        begin();
        const CalyvaneHit result = hit(5, 10, 10, 20, 20);
        EXPECT_EQ(result.pointerState, step.state);
        EXPECT_EQ(result.activeId, step.activeAfter);
        EXPECT_EQ(result.hot, 1u);
        end();
    }
}

TEST_F(CalyvaneHits, AnActiveItemKeepsOthersColdUntilTheFrameAfterRelease) {
    create(8, 64);
    calyvaneSetPointerState(instance, 1, 15, 15, true);
    begin();
    EXPECT_EQ(hit(5, 10, 10, 20, 20).activeId, 5u);
    end();
    calyvaneSetPointerState(instance, 1, 40, 40, true);  // dragged over another item
    begin();
    EXPECT_EQ(hit(6, 30, 30, 50, 50).hot, 0u);
    end();
    // The release frame still counts item 5 as active, so item 6 under the pointer stays cold for
    // one more frame.
    calyvaneSetPointerState(instance, 1, 40, 40, false);
    begin();
    EXPECT_EQ(hit(6, 30, 30, 50, 50).hot, 0u);
    end();
    calyvaneSetPointerState(instance, 1, 40, 40, false);
    begin();
    EXPECT_EQ(hit(6, 30, 30, 50, 50).hot, 1u);
    end();
}

TEST_F(CalyvaneHits, CancellingClearsTheActiveItem) {
    create(8, 64);
    calyvaneSetPointerState(instance, 1, 15, 15, true);
    begin();
    EXPECT_EQ(hit(5, 10, 10, 20, 20).activeId, 5u);
    end();
    EXPECT_EQ(instance->ops->cancelPointer(instance, 2), CALYVANE_OK);  // another pointer: nothing
    begin();
    // The region lies away from the pointer, so this reads the active id without competing for it.
    EXPECT_EQ(hit(9, 0, 0, 1, 1).activeId, 5u);
    end();
    // The pointer was down at (15, 15) when cancelled. Item 6 covers that position and turns hot,
    // but it doesn't become active.
    EXPECT_EQ(instance->ops->cancelPointer(instance, 1), CALYVANE_OK);
    begin();
    const CalyvaneHit result = hit(6, 10, 10, 20, 20);
    EXPECT_EQ(result.pointerState, CALYVANE_POINTER_CANCELLED);
    EXPECT_EQ(result.activeId, 0u);
    EXPECT_EQ(result.hot, 1u);
    end();
}

TEST_F(CalyvaneHits, TheFirstOverlappingRegionTestedWins) {
    create(8, 64);
    calyvaneSetPointerState(instance, 1, 25, 25, false);
    begin();
    const CalyvaneHit first = hit(1, 0, 0, 50, 50);
    // This region covers (25, 25) too, but the first one took the hit. Its local position is still
    // filled in: 25 - 20 = 5.
    const CalyvaneHit second = hit(2, 20, 20, 30, 30);
    EXPECT_EQ(first.hot, 1u);
    EXPECT_EQ(second.hot, 0u);
    EXPECT_EQ(second.localX, 5.0f);
    EXPECT_EQ(second.localY, 5.0f);
    EXPECT_EQ(second.rect.x1, 30.0f);
    EXPECT_EQ(second.pointerX, 25.0f);
    end();
}

// The groups and the region overlap in (20, 10)-(40, 50). The left edge belongs to the overlap,
// the right and bottom edges don't: x = 20 is inside while x = 40 and y = 50 are outside.
TEST_F(CalyvaneHits, InsideIsHalfOpenAndClippedByEveryOpenGroup) {
    create(8, 64);
    struct Case {
        const char* name;
        float px, py;
        bool inside;
    };
    // Region (10, 10)-(50, 50) inside groups (0, 0)-(40, 100) and (20, 0)-(100, 100).
    const Case cases[] = {
        {"inside both groups", 30, 30, true},
        {"on the left edge of the inner group", 20, 30, true},
        {"outside the inner group", 15, 30, false},
        {"outside the outer group", 45, 30, false},
        {"on the outer group's right edge", 40, 30, false},
        {"below the region", 30, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calyvaneSetPointerState(instance, 1, c.px, c.py, false);
        begin();
        ASSERT_EQ(group(0, 0, 40, 100), CALYVANE_OK);
        ASSERT_EQ(group(20, 0, 100, 100), CALYVANE_OK);
        EXPECT_EQ(hit(1, 10, 10, 50, 50).hot, c.inside ? 1u : 0u);
        calyvanePopGroup(instance);
        calyvanePopGroup(instance);
        end();
    }
}

TEST_F(CalyvaneHits, TheEllipseOfASquareLeavesItsCornersOut) {
    create(8, 64);
    struct Case {
        float px, py;
        bool inside;
    };
    // The circle has centre (50, 50) and radius 50, so a point is inside up to a squared distance
    // of 2500. (16, 16) gives 2 * 34 * 34 = 2312 and (14, 14) gives 2 * 36 * 36 = 2592; (50, 0)
    // lies exactly on the limit and counts.
    const Case cases[] = {{0, 0, false}, {99, 0, false}, {0, 99, false},  {99, 99, false}, {50, 50, true},
                          {50, 0, true}, {0, 50, true},  {14, 14, false}, {16, 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        calyvaneSetPointerState(instance, 1, c.px, c.py, false);
        begin();
        EXPECT_EQ(hit(1, 0, 0, 100, 100, true).hot, c.inside ? 1u : 0u);
        end();
    }
}

TEST_F(CalyvaneHits, RefusesTestsWithoutLayerDescriptionOrOutput) {
    create(8, 64);
    const CalyvaneHitDesc desc{1, 0, korvel::testing::offsets(0, 0, 1, 1)};
    CalyvaneHit result{};
    EXPECT_EQ(calyvaneHitTestRect(instance, &desc, &result), CALYVANE_INVALID);
    begin();
    EXPECT_EQ(calyvaneHitTestRect(instance, nullptr, &result), CALYVANE_INVALID);
    EXPECT_EQ(calyvaneHitTestEllipse(instance, &desc, nullptr), CALYVANE_NULL_POINTER);
    end();
}

}  // namespace
