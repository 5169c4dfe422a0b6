// The frame's layout: the page margins and title, the status strip with its expiry, click and
// busy delay, the sidebar's page buttons and the account block's states and presses.
#include <GLFW/glfw3.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/gui/view_fixture.h"

namespace hub::testing {
namespace {

// The text as drawn in its box: whole, or cut with an ellipsis when it is wider.
bool shownAs(const std::string& drawn, const std::string& text) {
    // The ellipsis is one character but three bytes in UTF-8, so the cut below removes size()
    // bytes, not one.
    const std::string ellipsis = "\xE2\x80\xA6";
    if (drawn == text) return true;
    // "Korvel Cl…" passes for "Korvel Cloud" because "Korvel Cl" is a prefix of it. The ends_with
    // test runs first and keeps the subtraction from wrapping below zero on a text shorter than
    // the ellipsis. A lone ellipsis matches every text.
    return drawn.ends_with(ellipsis) && text.starts_with(drawn.substr(0, drawn.size() - ellipsis.size()));
}

// Tests draw whole frames and then look up the recorded texts by position or value. At scale 1 a
// pixel equals a layout unit, so the positions in the tests can be read as either.
class LayoutTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The canvas gets a pointer to the member, so drawn must stay the same vector for the
        // whole test; frame() empties it instead of replacing it.
        view->canvas.recorder = &drawn;
    }

    // One whole frame of the given size at UI scale 1 with the pointer at (x, y).
    void frame(float x, float y, bool down, int width = 1160, int height = 738) {
        window->setTestPointer(x, y, down);
        // A failed ASSERT returns from frame() alone. The calling test goes on, with the texts of
        // the frame before still in drawn.
        ASSERT_TRUE(window->pumpEvents(false, false));
        // mousePressed is joined to mouseDown so that a press counts as down in the frame that
        // receives it.
        ui->beginFrame(width, height, window->cursorX(), window->cursorY(),
                       window->mouseDown(0) || window->mousePressed(0));
        // Without this the lookups would also find texts from earlier frames, and a check that
        // something is gone would fail.
        drawn.clear();
        view->draw(width, height, 1);
        ui->buildMesh();
    }
    // A click: the frame the button goes down in, then its pending action.
    void click(float x, float y) {
        // The press only queues its action in view->pending, and runPending carries it out. The
        // last frame shows the result and lets the button go, so that the next click is a new
        // press.
        frame(x, y, true);
        view->runPending();
        frame(x, y, false);
    }

    // The drawn text whose box starts at (x, y), if any.
    std::optional<drevo::DrawnText> textAt(float x, float y) const {
        // The first match in drawing order wins, and the comparison of floats is exact, so a
        // caller must compute the position without rounding differences. The result is a copy and
        // outlives the next frame().
        for (const drevo::DrawnText& text : drawn) {
            if (text.box.x == x && text.box.y == y) return text;
        }
        return std::nullopt;
    }
    // Matches the drawn string exactly, so a text cut with an ellipsis is not found by its full
    // value.
    std::optional<drevo::DrawnText> find(const std::string& value) const {
        for (const drevo::DrawnText& text : drawn) {
            if (text.text == value) return text;
        }
        return std::nullopt;
    }
    // Width in pixels of the text in the regular face at the size.
    float measure(const std::string& text, float size) {
        // Measuring opens and closes a frame of its own, so call this between frames, not while
        // one is being built.
        ui->beginFrame(1160, 738, 0, 0, false);
        const float width = view->canvas.measureText(text, drevo::TextStyle{size, 0, 0, 1});
        ui->buildMesh();
        return width;
    }
    std::vector<std::string> menuLabels() const {
        std::vector<std::string> labels;
        for (const Item& item : view->menu) labels.push_back(item.label);
        return labels;
    }

    std::vector<drevo::DrawnText> drawn;
};

// Each case gives a window width and the margin expected on both sides. At 1160 the page runs from
// 192 + 32 = 224 to 1160 - 32 = 1128, the two edges that later tests use as plain numbers.
TEST_F(LayoutTest, ThePageMarginGrowsWithTheWindowWithinItsBounds) {
    const struct {
        int width;
        float margin;
        bool catalog;
    } cases[] = {{800, 22, false}, {1000, 28, false}, {1160, 32, false}, {1600, 42, false}, {1000, 28, true}};
    for (const auto& c : cases) {
        view->setPage(1);
        view->catalogOpen = c.catalog;
        frame(0, 0, false, c.width, 738);
        const float left = 192 + c.margin, right = static_cast<float>(c.width) - c.margin;
        // For the plain page this may find the sidebar's label, so it proves no more than that the
        // word was drawn; the lookup by position below picks out the title.
        const std::optional<drevo::DrawnText> title = find(c.catalog ? "Install engine" : "Installs");
        ASSERT_TRUE(title) << c.width;
        // The sidebar's own "Installs" label sits at x 55; the title is the other one.
        const std::optional<drevo::DrawnText> header = c.catalog ? title : textAt(left, 0);
        ASSERT_TRUE(header) << c.width;
        // The catalog's title starts 44 units further right, past the back button. At width 1000
        // the page spans 220 to 972, so the title is at 264 and 972 - 220 - 190 = 562 wide.
        EXPECT_EQ(header->box.x, c.catalog ? left + 44 : left) << c.width;
        EXPECT_EQ(header->box.width, right - left - (c.catalog ? 190 : 254)) << c.width;
        EXPECT_EQ(header->box.height, 76);
        EXPECT_EQ(header->style.size, 24);
        EXPECT_EQ(header->colour, view->foreground);
    }
}

// frame() fixes the scale at 1, so this test runs the same steps by hand. The view's own size
// stays in units, 2320 / 2 = 1160, while recorded boxes are in pixels: the title moves from 224 to
// 448 and its height from 76 to 152.
TEST_F(LayoutTest, AtUiScaleTwoTheFrameKeepsItsUnitsAndDoublesItsPixels) {
    window->setTestPointer(0, 0, false);
    ASSERT_TRUE(window->pumpEvents(false, false));
    ui->beginFrame(2320, 1476, 0, 0, false);
    view->draw(2320, 1476, 2);
    ui->buildMesh();
    EXPECT_EQ(view->width, 1160);
    EXPECT_EQ(view->height, 738);
    EXPECT_EQ(view->canvas.scale(), 2);
    const std::optional<drevo::DrawnText> title = textAt(2 * 224, 0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "Projects");
    EXPECT_EQ(title->box.height, 152);
    EXPECT_EQ(view->canvas.pixelSize(title->style), 48);
}

TEST_F(LayoutTest, TheBackButtonOfTheCatalogReturnsToInstalls) {
    view->setPage(1);
    view->catalogOpen = true;
    const float left = 192 + 32;
    // The pointer rests on the button without a press first, since the tooltip comes from
    // hovering.
    frame(left + 16, 38, false);
    EXPECT_EQ(view->tooltip, "Back to Installs");
    click(left + 16, 38);
    EXPECT_FALSE(view->catalogOpen);
    EXPECT_EQ(view->page, 1);
    // The catalog's title sat at left + 44, so a text at left itself shows that the plain page
    // header is back.
    EXPECT_TRUE(textAt(left, 0));
}

// The times bracket the expiry, counted from 100: a plain message is still there after 3.4 seconds
// and gone after 3.6, an error after 8.9 and 9.1. The GLFW clock runs on after it is set, so the
// checks keep a tenth of a second away from the limit.
TEST_F(LayoutTest, TheStatusStripShowsTheMessageUntilItExpires) {
    const float left = 224, right = 1128;
    const std::string longText(400, 'w');
    const struct {
        std::string text;
        bool error;
        double shownAt, goneAt;
    } cases[] = {
        {"Project removed.", false, 103.4, 103.6},
        {"Cannot access the clipboard", true, 108.9, 109.1},
        {longText, false, 103.4, 103.6},
    };
    for (const auto& c : cases) {
        glfwSetTime(100);
        view->setStatus(c.text, c.error);
        // The strip is the text plus 58 units, but at most the page's 904. Its text box is 54
        // narrower than the strip, which leaves a short text 4 units to spare and cuts the long
        // one at 850.
        const float stripWidth = std::min(measure(c.text, 14) + 58, right - left);
        frame(0, 0, false);
        const float x = (right + left - stripWidth) / 2;
        const std::optional<drevo::DrawnText> shown = textAt(x + 39, 738 - 62);
        ASSERT_TRUE(shown) << c.text;
        EXPECT_EQ(shown->box.width, stripWidth - 54);
        EXPECT_EQ(shown->box.height, 42);
        EXPECT_EQ(shown->colour, view->foreground);
        // Text wider than the page is cut.
        EXPECT_EQ(shown->text == c.text, c.text != longText) << shown->text;

        glfwSetTime(c.shownAt);
        // frame() does not call update(), so the test must do so after moving the clock for the
        // message to expire.
        view->update();
        frame(0, 0, false);
        EXPECT_TRUE(textAt(x + 39, 738 - 62)) << c.text;
        glfwSetTime(c.goneAt);
        view->update();
        frame(0, 0, false);
        EXPECT_FALSE(textAt(x + 39, 738 - 62)) << c.text;
        EXPECT_TRUE(view->status.empty());
    }
}

TEST_F(LayoutTest, ClickingTheStripClearsItsMessageAndThePageUnderItIsBlocked) {
    glfwSetTime(100);
    view->setStatus("Project removed.", false);
    // 676 is the middle of the page, (224 + 1128) / 2, and 41 above the bottom is the middle of
    // the strip, whose 42 units start 62 above it.
    frame(676, 738 - 41, false);
    EXPECT_TRUE(view->inputBlocked);
    // The overlays still answer over it.
    EXPECT_TRUE(view->canvas.interactive);
    // The block follows the pointer: off the strip the page takes input again although the message
    // is still set.
    frame(676, 300, false);
    EXPECT_FALSE(view->inputBlocked);
    click(676, 738 - 41);
    EXPECT_TRUE(view->status.empty());
    EXPECT_FALSE(find("Project removed."));
}

TEST_F(LayoutTest, TheBusyStripAppearsOnlyAfterAQuarterSecondAndThePageWaits) {
    view->busyLabel = "Opening editor";
    // The busy strip has a fixed width of 340 whatever its label, so it starts at (1352 - 340) / 2
    // = 506.
    const float x = (1128 + 224 - 340) / 2.0f;
    const struct {
        double time;
        bool shown;
    } steps[] = {{50, false}, {50.2, false}, {50.3, true}, {53, true}};
    // The first frame with a label sets busySince to about 50, and the later ones must keep it; if
    // each frame restarted the count, the strip would not appear at 50.3. The tolerance allows for
    // the clock running on.
    for (const auto& step : steps) {
        glfwSetTime(step.time);
        // Reset before the frame so that a true value afterwards was set by this frame.
        view->dirty = false;
        // A press on a page button while the job runs does nothing.
        frame(100, 82 + 44 + 19, true);
        EXPECT_FALSE(view->pending) << step.time;
        EXPECT_TRUE(view->inputBlocked);
        EXPECT_NEAR(view->busySince, 50, 0.01) << step.time;
        const std::optional<drevo::DrawnText> strip = textAt(x + 39, 738 - 62);
        EXPECT_EQ(strip.has_value(), step.shown) << step.time;
        if (strip) {
            EXPECT_EQ(strip->text, "Opening editor");
            EXPECT_EQ(strip->box.width, 340 - 54);
            // The spinner keeps the frames coming.
            EXPECT_TRUE(view->dirty);
        }
        // Lets the button go, so that the next step begins with a new press.
        frame(100, 82 + 44 + 19, false);
    }
    // A status under a running job waits for the job.
    view->setStatus("Project removed.", false);
    frame(0, 0, false);
    EXPECT_FALSE(find("Project removed."));
    // The next frame without a label sets busySince back to zero, so that a later job gets its own
    // delay, and the waiting status takes the strip.
    view->busyLabel.clear();
    frame(0, 0, false);
    EXPECT_EQ(view->busySince, 0);
    EXPECT_TRUE(find("Project removed."));
}

TEST_F(LayoutTest, TheSidebarButtonsSwitchPagesUnlessSomethingBlocksThem) {
    // The view starts on page 0, so this order makes each click a real change of page.
    for (const std::int32_t target : {1, 2, 0}) {
        click(100, 82 + 44 * static_cast<float>(target) + 19);
        EXPECT_EQ(view->page, target);
        // Moves the pointer off the buttons; a hovered label is also drawn in the foreground
        // colour and would pass for the current page's.
        frame(0, 0, false);
        const char* names[] = {"Projects", "Installs", "Settings"};
        for (std::int32_t i = 0; i < 3; ++i) {
            const std::optional<drevo::DrawnText> label = textAt(55, 82 + 44 * static_cast<float>(i));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text, names[i]);
            EXPECT_EQ(label->colour, i == target ? view->foreground : view->muted) << names[i];
        }
    }
    // Hovered, a page's label lights up.
    frame(100, 82 + 44 + 19, false);
    // The loop ended on page 0, so the bright "Installs" label at 82 + 44 = 126 is due to the
    // pointer alone.
    EXPECT_EQ(textAt(55, 126)->colour, view->foreground);
    EXPECT_TRUE(view->hovered);

    const struct {
        const char* what;
        bool menu, dialog, busy;
    } blocked[] = {{"menu", true, false, false}, {"dialog", false, true, false}, {"job", false, false, true}};
    for (const auto& c : blocked) {
        if (c.menu) view->menu.push_back(Item{"Row", nullptr, Icon::None, {}, false});
        if (c.dialog) view->dialog = Dialog{};
        if (c.busy) view->busyLabel = "Opening editor";
        frame(100, 82 + 19, true);
        EXPECT_FALSE(view->pending) << c.what;
        EXPECT_TRUE(view->inputBlocked) << c.what;
        frame(100, 82 + 19, false);
        // All three blockers are removed after each case, so that the next one is tested by
        // itself.
        view->menu.clear();
        view->dialog.reset();
        view->busyLabel.clear();
    }
}

// The view's state for one case, followed by the two lines of text the account block must show for
// it.
struct AccountCase {
    const char* what;
    std::string email, displayName, username;
    std::string server;
    bool busy, tokenKnown, envToken, refreshFailed;
    std::string title, detail;
};

TEST_F(LayoutTest, TheAccountBlockSaysTheFirstStateThatHolds) {
    const std::string url = "https://cloud.example.com";
    // Several rows set more than one condition to fix which wins. An email shows the name even
    // during a refresh; without one, a missing server beats a running refresh and a token, and a
    // running refresh beats a token and an earlier failure.
    const AccountCase cases[] = {
        {"signed in", "ada@example.com", "Ada Lovelace", "ada", url, false, true, false, false, "Ada Lovelace", "@ada"},
        {"name is user", "ada@example.com", "ada", "ada", url, false, true, false, false, "ada", "Korvel Cloud"},
        {"no user", "ada@example.com", "Ada", "", "", true, false, false, false, "Ada", "Korvel Cloud"},
        {"offline", "ada@example.com", "Ada Lovelace", "ada", url, false, true, false, true, "Ada Lovelace", "Offline"},
        {"no server", "", "", "", "", true, true, true, false, "Korvel Cloud", "Check settings"},
        {"busy", "", "", "", url, true, true, false, true, "Korvel Cloud", "Connecting\xE2\x80\xA6"},
        {"token", "", "", "", url, false, true, false, false, "Korvel Cloud", "Refresh account"},
        {"environment", "", "", "", url, false, false, true, false, "Korvel Cloud", "Refresh account"},
        {"signed out", "", "", "", url, false, false, false, false, "Sign in", "Korvel Cloud"},
        {"failed", "", "", "", url, false, false, false, true, "Sign in", "Offline"},
    };
    // This is the middle of the account block, 699: the title's box starts at 680, the detail's at
    // 700 and the initials' at 683.
    const float v = 738 - 66 + 27;
    for (const AccountCase& c : cases) {
        view->profile = Profile();
        view->profile.email = c.email;
        view->profile.displayName = c.displayName;
        view->profile.username = c.username;
        view->server = c.server;
        view->tokenKnown = c.tokenKnown;
        view->envToken = c.envToken;
        view->refreshFailed = c.refreshFailed;
        std::promise<Profile> refresh;
        view->accountTask = refresh.get_future();
        // With no value set the future stays pending, which is how a refresh in flight is
        // imitated; a set value stands for one that has finished.
        if (!c.busy) refresh.set_value(Profile());
        view->dirty = false;
        frame(0, 0, false);
        const std::optional<drevo::DrawnText> title = textAt(59, v - 19), detail = textAt(59, v + 1);
        ASSERT_TRUE(title && detail) << c.what;
        EXPECT_EQ(title->text, c.title) << c.what;
        // The detail may be cut to fit the sidebar, so it is compared through shownAs; PRED2
        // prints both strings on a failure.
        EXPECT_PRED2(shownAs, detail->text, c.detail) << c.what;
        EXPECT_EQ(title->colour, view->foreground);
        EXPECT_EQ(detail->colour, view->muted);
        const std::optional<drevo::DrawnText> initials = textAt(17, v - 16);
        EXPECT_EQ(initials.has_value(), !c.email.empty()) << c.what;
        if (initials) {
            EXPECT_EQ(initials->text, c.displayName == "Ada Lovelace" ? "AL" : "A") << c.what;
        }
        // The spinner of a refresh in flight asks for more frames, whatever the block says.
        EXPECT_EQ(view->dirty, c.busy) << c.what;
        // The future goes before the promise does. A promise destroyed without a value would store
        // a broken_promise error in it and make the pending refresh look finished.
        view->accountTask = std::future<Profile>();
    }
}

TEST_F(LayoutTest, PressingTheAccountBlockOpensSettingsTheMenuOrNothing) {
    const struct {
        const char* what;
        bool signedIn, busy, tokenKnown, envToken;
        std::string server;
        std::int32_t page;
        std::vector<std::string> menu;
        std::string tooltip;
    } cases[] = {
        {"no server", false, false, false, false, "", 2, {}, "Enter a Cloud server"},
        {"signed in", true, false, true, false, "https://cloud.example.com", 0,
         {"Open profile", "Refresh", "Sign out"}, "ada@example.com"},
        {"environment", false, false, false, true, "https://cloud.example.com", 0, {"Open profile", "Refresh"},
         "https://cloud.example.com"},
        {"connecting", false, true, true, false, "https://cloud.example.com", 0, {}, "https://cloud.example.com"},
    };
    const float f = 738 - 66;
    for (const auto& c : cases) {
        // The "no server" case ends on Settings, so each case must start again from page 0.
        view->setPage(0);
        view->profile = Profile();
        if (c.signedIn) {
            view->profile.email = "ada@example.com";
            view->profile.displayName = "Ada";
        }
        view->server = c.server;
        // Set for all cases, yet expected as the tooltip just where there is no server; otherwise
        // the tooltip is the email when signed in, or else the server.
        view->serverError = "Enter a Cloud server";
        view->tokenKnown = c.tokenKnown;
        view->envToken = c.envToken;
        std::promise<Profile> refresh;
        view->accountTask = refresh.get_future();
        if (!c.busy) refresh.set_value(Profile());
        frame(100, f + 27, false);
        EXPECT_EQ(view->tooltip, c.tooltip) << c.what;
        click(100, f + 27);
        EXPECT_EQ(view->page, c.page) << c.what;
        // A token from the environment gives no "Sign out" row, and a refresh in flight gives no
        // menu at all.
        EXPECT_EQ(menuLabels(), c.menu) << c.what;
        if (!c.menu.empty()) {
            EXPECT_EQ(view->menuAnchor.x, 12);
            EXPECT_EQ(view->menuAnchor.y, f);
            EXPECT_EQ(view->menuAnchor.width, 168);
            EXPECT_EQ(view->menuPlacement, 2);
        }
        // An open menu blocks the page, so a leftover one would swallow the next case's press.
        view->menu.clear();
        view->accountTask = std::future<Profile>();
    }
}

}  // namespace
}  // namespace hub::testing
