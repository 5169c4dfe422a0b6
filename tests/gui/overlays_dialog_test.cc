// Dialogs as painted: the field dialog's size, fields and buttons, and the choice dialog's rows,
// its pointer selection, its close button and its message line.
#include <GLFW/glfw3.h>

#include "tests/gui/overlay_fixture.h"

namespace hub::testing {
namespace {

class DialogTest : public OverlayTest {
protected:
    // A field dialog with the given number of fields whose confirm records the values it got.
    void openFieldDialog(int fields, std::vector<std::string> lines = {}) {
        Dialog dialog;
        dialog.title = "New project";
        dialog.confirm = "OK";
        if (fields > 0) dialog.label1 = "Name";
        if (fields > 1) dialog.label2 = "Folder";
        dialog.value1 = "  Rocket  ";
        dialog.value2 = "\t/srv/games ";
        dialog.selectAll = true;
        dialog.lines = std::move(lines);
        dialog.onConfirm = [this](std::string a, std::string b) { confirmed = {a, b}; };
        view->dialog = std::move(dialog);
    }
    // A press and release at (x, y) over the overlays, then the queued action.
    void click(float x, float y) {
        paint(x, y);
        paint(x, y, true);
        paint(x, y);
        view->runPending();
    }
    const drevo::DrawnText* shown(const std::string& value) const {
        for (const drevo::DrawnText& text : drawn) {
            if (text.text == value) return &text;
        }
        return nullptr;
    }

    std::vector<std::string> confirmed;
};

TEST_F(DialogTest, AFieldDialogIsSizedForItsFieldsAndLinesAndCentred) {
    struct Case {
        int fields;
        std::vector<std::string> lines;
        float width, height;
    } cases[] = {
        {0, {}, 498, 149},
        {1, {}, 498, 230},
        {2, {}, 498, 313},
        {1, {"Korvel 6.1 is in use.", "Close the editor."}, 552, 230 + 22 * 2 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fields << " fields, " << c.lines.size() << " lines");
        openFieldDialog(c.fields, c.lines);
        paint(1, 1);
        const float X = (1160 - c.width) / 2, Y = (738 - c.height) / 2;
        const drevo::DrawnText* title = shown("New project");
        ASSERT_NE(title, nullptr);
        EXPECT_FLOAT_EQ(title->box.x, X + 27);
        const drevo::DrawnText* cancel = shown("Cancel");
        ASSERT_NE(cancel, nullptr);
        // Cancel sits 104 units left of the 94-unit confirm button, on the line H - 60.
        EXPECT_NEAR(cancel->box.x + cancel->box.width / 2, X + c.width - 27 - 94 - 104 + 47, 1);
        EXPECT_NEAR(cancel->box.y + cancel->box.height / 2, Y + c.height - 60 + 17, 1);
        EXPECT_EQ(shown("Name") != nullptr, c.fields > 0);
        EXPECT_EQ(shown("Folder") != nullptr, c.fields > 1);
        for (std::size_t k = 0; k < c.lines.size(); ++k) {
            const drevo::DrawnText* line = shown(c.lines[k]);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->colour, k == 0 ? view->foreground : view->muted);
        }
    }
}

TEST_F(DialogTest, TheConfirmButtonPassesTrimmedValuesAfterTheFrameAndCancelPassesNothing) {
    const float X = (1160 - 498) / 2.0f, Y = (738 - 313) / 2.0f;
    const float buttonY = Y + 313 - 60 + 17;
    openFieldDialog(2);
    click(X + 498 - 27 - 47, buttonY);
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_EQ(confirmed, (std::vector<std::string>{"Rocket", "/srv/games"}));

    confirmed.clear();
    openFieldDialog(2);
    click(X + 498 - 27 - 94 - 104 + 47, buttonY);
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_TRUE(confirmed.empty());
}

TEST_F(DialogTest, APressOnAFieldFocusesItAndALongValueKeepsItsEndInView) {
    const float X = (1160 - 498) / 2.0f, Y = (738 - 313) / 2.0f;
    openFieldDialog(2);
    view->dialog->selectAll = false;
    const float secondField = Y + 68 + 83 + 29 + 20;
    click(X + 100, secondField);
    ASSERT_TRUE(view->dialog.has_value());
    EXPECT_EQ(view->dialog->focus, 1);
    EXPECT_TRUE(view->dialog->selectAll);

    const std::string longValue(200, 'w');
    view->dialog->value1 = longValue;
    paint(1, 1);
    const drevo::DrawnText* value = shown(longValue);
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(value->clip.has_value());
    EXPECT_FLOAT_EQ(value->clip->x, X + 38);
    EXPECT_FLOAT_EQ(value->clip->width, 498 - 76);
    // Its box is 5 units wider than the value, whose end lies 30 units inside the field's width.
    EXPECT_NEAR(value->box.x + value->box.width - 5, X + 39 + (498 - 54) - 30, 0.01);
}

class ChoiceDialogTest : public DialogTest {
protected:
    // Four choices, the first and third disabled; the dialog is 244 units high.
    void openChoices(std::int32_t focus, std::vector<std::string> lines = {}) {
        Dialog dialog;
        dialog.title = "Choose the engine";
        dialog.choices = {choice("6.0", false), choice("6.1", true), choice("6.2", false), choice("6.3", true)};
        dialog.choices[3].detail = "Not installed";
        dialog.choices[3].download = true;
        dialog.focus = focus;
        dialog.lines = std::move(lines);
        view->dialog = std::move(dialog);
    }
    static constexpr float X = 364, Y = 247;
    static float rowY(int i) { return Y + 59 + 44.0f * static_cast<float>(i) + 21; }
};

TEST_F(ChoiceDialogTest, OnlyAMovingPointerSelectsAndOnlyAnEnabledChoice) {
    openChoices(1);
    struct Step {
        int over;  // the row under the pointer
        std::int32_t focus;
    } steps[] = {
        {3, 1},  // the first frame stores the pointer
        {3, 1},  // resting still keeps the selection
        {1, 1},  {3, 3},
        {2, 3},  // over a disabled choice the selection stays
        {0, 3},  {1, 1},
    };
    for (const Step& step : steps) {
        paint(X + 100, rowY(step.over));
        EXPECT_EQ(view->dialog->focus, step.focus) << "over " << step.over;
    }
    const drevo::DrawnText* selected = shown("6.1");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->colour, view->accent);
    EXPECT_EQ(shown("6.0")->colour, view->faint);
    EXPECT_EQ(shown("6.3")->colour, view->foreground);
    const drevo::DrawnText* detail = shown("Not installed");
    ASSERT_NE(detail, nullptr);
    EXPECT_NEAR(detail->box.x + detail->box.width, X + 408, 1.5);
}

TEST_F(ChoiceDialogTest, PressesRunEnabledChoicesAndTheCloseButtonClosesTheDialog) {
    struct Case {
        const char* name;
        float x, y;
        bool open;
        std::vector<std::string> ran;
    } cases[] = {
        {"an enabled choice", X + 100, rowY(3), false, {"6.3"}},
        {"a disabled choice", X + 100, rowY(2), true, {}},
        {"the close button", X + 404, Y + 28, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        openChoices(1);
        click(c.x, c.y);
        EXPECT_EQ(view->dialog.has_value(), c.open);
        EXPECT_EQ(log, c.ran);
    }
}

TEST_F(ChoiceDialogTest, OnlyTheFirstMessageLineShowsUnderTheChoices) {
    openChoices(1, {"Choose the engine this project opens with.", "second", "third"});
    paint(1, 1);
    const drevo::DrawnText* line = shown("Choose the engine this project opens with.");
    ASSERT_NE(line, nullptr);
    // With a line the dialog grows by 30 and moves up by 15.
    EXPECT_FLOAT_EQ(line->box.y, Y - 15 + 59 + 44 * 4);
    EXPECT_FLOAT_EQ(line->box.width, 388);
    EXPECT_EQ(shown("second"), nullptr);
    EXPECT_EQ(shown("third"), nullptr);
}

}  // namespace
}  // namespace hub::testing
