// Hit regions and buttons: ids in paint order, hover, tooltips, presses, label layout and the
// ink of each button style.
#include "tests/gui/widget_fixture.h"

namespace hub::testing {
namespace {

// Paints hit regions and buttons through the fixture's frame and checks what they leave behind:
// the last id, the hovered flag, the tooltip and the drawn label. The frame helper resets these
// before painting, so each result belongs to one frame. Presses differ, as they depend on whether
// the mouse button was already down in the frame before. The buttons stand at (10, 10) and are 40
// high, so a pointer at (50, 30) is over them and one at x = 500 is not.
TEST_F(WidgetTest, HitRegionsCountFromTwoAndTheHoveredOneNamesTheTooltip) {
    struct Case {
        float x, y;
        bool hovered;
        std::string tooltip;
        std::vector<bool> regions;
    } cases[] = {
        {15, 15, true, "first", {true, false, false}},
        {15, 115, true, "", {false, true, false}},        // a region without a tooltip keeps none
        {255, 15, true, "third", {false, false, true}},
        {500, 500, false, "", {false, false, false}},
    };
    for (const Case& c : cases) {
        std::vector<bool> regions;
        frame(c.x, c.y, false, [&] {
            regions.push_back(view->hitRegion({10, 10, 80, 40}, "first").hovered);
            regions.push_back(view->hitRegion({10, 110, 80, 40}, "").hovered);
            regions.push_back(view->hitRegion({250, 10, 80, 40}, "third").hovered);
        });
        // The frame starts hitId at 1 and each region adds one whether hovered or not, so the
        // three get 2, 3 and 4 wherever the pointer is.
        EXPECT_EQ(view->hitId, 4);
        EXPECT_EQ(regions, c.regions) << c.x << "," << c.y;
        EXPECT_EQ(view->hovered, c.hovered) << c.x << "," << c.y;
        EXPECT_EQ(view->tooltip, c.tooltip) << c.x << "," << c.y;
    }
    // Under a menu or a dialog nothing answers.
    frame(15, 15, false, [&] {
        view->canvas.interactive = false;
        EXPECT_FALSE(view->hitRegion({10, 10, 80, 40}, "first").hovered);
        // The frame helper does not restore this flag, so it is put back here.
        view->canvas.interactive = true;
    });
    EXPECT_FALSE(view->hovered);
    EXPECT_EQ(view->tooltip, "");
}

TEST_F(WidgetTest, AButtonIsPressedOnlyOnTheFrameTheButtonGoesDownOverIt) {
    struct Step {
        float x;
        bool down, pressed;
    } steps[] = {{50, false, false}, {50, true, true}, {50, true, false}, {50, false, false},
                 {500, true, false}, {50, true, false}, {50, false, false}, {50, true, true}};
    // The steps share one press history, so their order matters. In the sixth the pointer slides
    // onto the button with the mouse button held since x = 500, which is no press; the release in
    // the seventh makes the eighth count.
    for (const Step& step : steps) {
        bool pressed = false;
        frame(step.x, 30, step.down, [&] {
            pressed = view->button({10, 10, 120, 40}, Icon::None, "Open", ButtonStyle::Normal, "Open the project");
        });
        EXPECT_EQ(pressed, step.pressed) << step.x << (step.down ? " down" : " up");
        EXPECT_EQ(view->hovered, step.x == 50);
    }
}

TEST_F(WidgetTest, ButtonLabelsAreCentredAndShrinkInsteadOfBeingCut) {
    float labelWidth = 0;
    frame(0, 0, false, [&] { labelWidth = view->canvas.measureText("Open", drevo::TextStyle{14, 1, 0, 1}); });
    struct Case {
        ButtonStyle style;
        std::string label;
        float width;
        // The expected label box. A plain label is centred on 10 + 60, and its box is 2 wider than
        // the text. A dropdown reserves 16 more, so its label starts 8 further left. The long
        // label gets 80 less 6 on either side, 68, plus the same 2.
        float x, boxWidth;
        bool shrunk;
    } cases[] = {
        {ButtonStyle::Normal, "Open", 120, 10 + 60 - labelWidth / 2, labelWidth + 2, false},
        {ButtonStyle::Dropdown, "Open", 120, 10 + 60 - (labelWidth + 16) / 2, labelWidth + 2, false},
        {ButtonStyle::Normal, "A label far too long for this button", 80, 10 + 6, 80 - 12 + 2, true},
    };
    for (const Case& c : cases) {
        frame(0, 0, false, [&] { view->button({10, 10, c.width, 40}, Icon::None, c.label, c.style, ""); });
        // The whole label is drawn even when it is too long: the font size gives way, not the
        // text.
        ASSERT_EQ(texts(), std::vector<std::string>{c.label});
        EXPECT_FLOAT_EQ(drawn[0].box.x, c.x) << c.label;
        EXPECT_FLOAT_EQ(drawn[0].box.width, c.boxWidth) << c.label;
        EXPECT_EQ(drawn[0].style.size < 14, c.shrunk) << c.label;
    }
}

TEST_F(WidgetTest, EachButtonStyleInksItsLabelAsItIsHoveredOrNot) {
    const std::uint32_t onAccent = view->canvas.theme().on_accent;
    struct Case {
        ButtonStyle style;
        // Quiet is the one style listed with two different entries, muted at rest and foreground
        // under the pointer.
        std::uint32_t idle, over;
    } cases[] = {
        {ButtonStyle::Normal, view->foreground, view->foreground},
        {ButtonStyle::Primary, onAccent, onAccent},
        {ButtonStyle::Quiet, view->muted, view->foreground},
        {ButtonStyle::Selected, view->accent, view->accent},
        {ButtonStyle::Dropdown, view->foreground, view->foreground},
    };
    for (const Case& c : cases) {
        for (const bool over : {false, true}) {
            frame(over ? 50 : 500, 30, false,
                  [&] { view->button({10, 10, 120, 40}, Icon::None, "Go", c.style, ""); });
            // A dropdown's arrow is not recorded as text either, so drawn[0] is the label for each
            // style.
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].colour, over ? c.over : c.idle) << static_cast<int>(c.style) << over;
        }
    }
}

}  // namespace
}  // namespace hub::testing
