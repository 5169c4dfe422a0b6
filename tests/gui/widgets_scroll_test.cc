// The page scrollbar: the clip and clamp it sets, and dragging its thumb through the window's
// pointer.
#include "tests/gui/widget_fixture.h"

namespace hub::testing {
namespace {

constexpr float kTop = 100;
constexpr float kVisible = 738 - kTop - 12;  // 626
constexpr float kTrackX = (1160 + 1100) / 2.0f;

class ScrollbarTest : public WidgetTest {
protected:
    // One frame with the pointer at the track's x and the given y below its top.
    float drag(float y, bool down, float content) {
        float origin = 0;
        frame(kTrackX, kTop + y, down, [&] { origin = view->paintScrollbar(kTop, content, 1100); });
        return origin;
    }
};

TEST_F(ScrollbarTest, ThePageIsClippedAndItsScrollClampedToTheContent) {
    struct Case {
        float content, scroll, clamped;
        bool track;  // painted and hit
    } cases[] = {
        {300, 80, 0, false},          // shorter than the page: no scrollbar, scroll forced to 0
        {kVisible, 10, 0, false},     // exactly the page
        {1000, 500, 1000 - kVisible, true},
        {1000, -20, 0, true},
        {1000, 100, 100, true},
    };
    for (const Case& c : cases) {
        view->scroll = c.scroll;
        const float origin = drag(5, false, c.content);
        EXPECT_EQ(view->scroll, c.clamped) << c.content << " " << c.scroll;
        EXPECT_EQ(origin, kTop - c.clamped);
        EXPECT_EQ(view->hovered, c.track) << c.content;
        EXPECT_EQ(view->clip.x, 192);
        EXPECT_EQ(view->clip.y, kTop);
        EXPECT_EQ(view->clip.width, 1160 - 192);
        EXPECT_EQ(view->clip.height, 738 - kTop);
        EXPECT_EQ(view->hitId, 1);  // the scrollbar's id is its own
    }
}

TEST_F(ScrollbarTest, TheThumbFollowsThePointerFromWhereItWasGrabbed) {
    const float content = 50000;  // the thumb would be 8 units high; it is kept at 28
    const float limit = content - kVisible;
    const float travel = kVisible - 28;
    view->scroll = 0;
    drag(5, false, content);
    drag(5, true, content);  // grabbed 5 below the thumb's top
    EXPECT_EQ(view->scroll, 0);
    drag(5 + travel / 2, true, content);
    EXPECT_FLOAT_EQ(view->scroll, limit / 2);
    drag(5000, true, content);
    EXPECT_FLOAT_EQ(view->scroll, limit);
    drag(-300, true, content);
    EXPECT_FLOAT_EQ(view->scroll, 0);
    // Let go, moving no longer scrolls.
    drag(-300, false, content);
    drag(300, false, content);
    EXPECT_FLOAT_EQ(view->scroll, 0);

    // A press beside the thumb centres the thumb on the pointer at once.
    drag(300, true, content);
    EXPECT_FLOAT_EQ(view->scroll, limit * (300 - 14) / travel);
    drag(300, false, content);

    // A press on the thumb where it now stands keeps it in place.
    const float thumbTop = view->scroll * travel / limit;
    drag(thumbTop + 20, true, content);
    EXPECT_FLOAT_EQ(view->scroll, limit * (300 - 14) / travel);
}

TEST_F(ScrollbarTest, APressOutsideTheTrackDoesNotDrag) {
    view->scroll = 0;
    frame(kTrackX - 40, kTop + 300, true, [&] { view->paintScrollbar(kTop, 5000, 1100); });
    EXPECT_EQ(view->scroll, 0);
    EXPECT_FALSE(view->hovered);
}

}  // namespace
}  // namespace hub::testing
