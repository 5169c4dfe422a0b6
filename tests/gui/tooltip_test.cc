// Tooltips: the delay on one requested text, line breaking within the width and the line
// budget, and where the box goes beside the pointer.
#include <GLFW/glfw3.h>

#include "tests/gui/widget_fixture.h"

namespace hub::testing {
namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

class TooltipTest : public WidgetTest {
protected:
    // The lines painted for a tooltip asked for long enough, the pointer at (x, y).
    std::vector<std::string> shown(const std::string& tip, float x, float y) {
        view->shownTooltip.clear();
        glfwSetTime(50);
        frame(x, y, false, [&] {
            view->tooltip = tip;
            view->paintTooltip();
        });
        glfwSetTime(51);
        frame(x, y, false, [&] {
            view->tooltip = tip;
            view->paintTooltip();
        });
        return texts();
    }
    float maxWidth() { return 560; }
};

TEST_F(TooltipTest, ATooltipWaitsUntilItsTextWasAskedForLongEnough) {
    struct Step {
        double time;
        float x;  // over the first region, the second or neither
        bool painted;
        std::string text;
    } steps[] = {
        {10.0, 20, false, ""},     {10.5, 20, false, ""},       {10.56, 20, true, "Open"},
        {11.0, 220, false, ""},    {11.5, 220, false, ""},      {11.6, 220, true, "Close"},
        {11.7, 500, false, ""},    {11.8, 220, false, ""},      {12.4, 220, true, "Close"},
    };
    for (const Step& step : steps) {
        glfwSetTime(step.time);
        frame(step.x, 20, false, [&] {
            view->hitRegion({10, 10, 100, 30}, "Open");
            view->hitRegion({210, 10, 100, 30}, "Close");
            view->paintTooltip();
        });
        EXPECT_EQ(texts(), step.painted ? std::vector<std::string>{step.text} : std::vector<std::string>{})
            << step.time;
    }
}

TEST_F(TooltipTest, LongTextsBreakWithinTheWidthAndTheLastLineOfTheBudgetEndsInAnEllipsis) {
    const std::string word(5000, 'w');
    std::vector<std::string> lines = shown(word, 500, 369);
    // (369 - 48) / (13 + 6) lines fit above or below the pointer.
    ASSERT_EQ(lines.size(), 16u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(drawn[i].box.width, maxWidth());
        EXPECT_LE(measure(lines[i], 13), maxWidth()) << i;
        if (i + 1 < lines.size()) joined += lines[i];
    }
    EXPECT_EQ(lines.back().substr(lines.back().size() - 3), kEllipsis);
    joined += lines.back().substr(0, lines.back().size() - 3);
    EXPECT_EQ(word.substr(0, joined.size()), joined);
    EXPECT_LT(joined.size(), word.size());

    // Between words the break comes after the last space or separator.
    std::string sentence;
    for (int i = 0; i < 40; ++i) sentence += "folder" + std::to_string(i) + " ";
    lines = shown(sentence + "/srv/games/space", 500, 369);
    ASSERT_GT(lines.size(), 1u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].back(), ' ') << lines[i];
}

TEST_F(TooltipTest, LineBreaksBeyondTheBudgetEndTheLastLineWithAnEllipsis) {
    view->height = 180;  // a pointer at 90 leaves (90 - 48) / 19 = 2 lines
    EXPECT_EQ(shown("first\nsecond\r\nthird\nfourth", 500, 90),
              (std::vector<std::string>{"first", "second" + kEllipsis}));
    EXPECT_EQ(shown("first\nsecond\n\n", 500, 90), (std::vector<std::string>{"first", "second"}));
    view->height = 738;
    EXPECT_EQ(shown("first\nsecond\r\nthird\nfourth", 500, 369),
              (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

TEST_F(TooltipTest, TheBoxStaysInsideTheWindowBesideThePointer) {
    const float width = measure("Tip", 13);
    struct Case {
        float x, y;
        float left, top;  // of the box
    } cases[] = {
        {100, 100, 112, 120},
        {5, 2, 17, 22},
        {1150, 100, 1160 - (width + 24) - 10, 120},     // at the right edge it moves left
        {100, 730, 112, 730 - 14 - (19 + 14)},          // near the bottom it goes above the pointer
    };
    for (const Case& c : cases) {
        ASSERT_EQ(shown("Tip", c.x, c.y), std::vector<std::string>{"Tip"});
        EXPECT_FLOAT_EQ(drawn[0].box.x, c.left + 12) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(drawn[0].box.y, c.top + 7) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(drawn[0].box.width, width) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(drawn[0].box.height, 19) << c.x << "," << c.y;
        EXPECT_EQ(drawn[0].colour, view->foreground);
    }
}

}  // namespace
}  // namespace hub::testing
