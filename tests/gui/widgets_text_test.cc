// Text widgets over the test fonts: prefix fitting on character boundaries, the trailing and
// the middle ellipsis with their tooltips, the rows built from them, and text editing.
#include <GLFW/glfw3.h>

#include "platform/utf8.h"
#include "tests/gui/widget_fixture.h"

namespace hub::testing {
namespace {

// Checks fitted and shortened text by measuring rather than by fixed pixel numbers: a string is
// measured in the test fonts, a box is made slightly wider, and the drawn text and tooltip are
// compared. Rows, headers and paragraphs are instead checked against fixed boxes. Editing is
// covered twice, first by applyTextEdit on plain strings and then by editText with input sent
// through the window's callbacks. Lengths and cut positions are in bytes of UTF-8, where this
// ellipsis takes three.
const std::string kEllipsis = "\xE2\x80\xA6";

TEST_F(WidgetTest, APrefixIsTheLongestRunOfWholeCharactersThatFitsWithItsSuffix) {
    const drevo::TextStyle style{14, 0, 0, 1};
    // The second text mixes characters of two, three, four and one bytes, so a cut at a wrong byte
    // shows up as invalid UTF-8.
    const std::vector<std::string> texts = {"Korvel Hub", "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xF0\x9D\x84\x9Ex",
                                            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"};
    for (const std::string& text : texts) {
        for (const std::string& suffix : {kEllipsis, std::string()}) {
            frame(0, 0, false, [&] {
                drevo::Canvas& canvas = view->canvas;
                const float full = canvas.measureText(text + suffix, style);
                // Each width is checked from both sides: the prefix with its suffix fits, and one
                // more character would not. Together these prove it is the longest.
                for (float width = 0; width <= full + 2; width += 0.5f) {
                    const std::size_t n = fitPrefix(canvas, text, style, width, suffix);
                    const std::string shown = text.substr(0, n);
                    ASSERT_TRUE(korvel::platform::isValidUtf8(shown)) << text << " at " << width;
                    // With n at 0 the suffix alone may be wider than the box, so nothing is
                    // claimed about its width.
                    if (n > 0) {
                        EXPECT_LE(canvas.measureText(shown + suffix, style), width) << text << " at " << width;
                    }
                    if (n < text.size()) {
                        // Steps over one whole character. After the two é of the second text n is
                        // 4, and the euro sign there takes three bytes, so next is 7.
                        const std::size_t next = n + korvel::platform::utf8SequenceLength(std::string_view(text).substr(n));
                        EXPECT_GT(canvas.measureText(text.substr(0, next) + suffix, style), width)
                            << text << " at " << width;
                    }
                }
                // A width exactly equal to the text counts as fitting.
                EXPECT_EQ(fitPrefix(canvas, text, style, full, suffix), text.size());
            });
        }
    }
}

TEST_F(WidgetTest, TextWiderThanItsBoxEndsInAnEllipsisAndOffersItselfAsTooltip) {
    const std::string euros = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
    const float ellipsis = measure(kEllipsis, 14);
    // Each euro sign takes three bytes, so the first 6 bytes are two of them.
    const float twoEuros = measure(euros.substr(0, 6) + kEllipsis, 14);
    struct Case {
        std::string text;
        float width;
        std::string shown;
    } cases[] = {
        {"Short", 200, "Short"},
        {euros, twoEuros + 0.5f, euros.substr(0, 6) + kEllipsis},
        {euros, ellipsis + 0.5f, kEllipsis},  // not one character fits beside it
        {euros, 1, kEllipsis},                // not even the ellipsis fits
    };
    for (const Case& c : cases) {
        // The pointer at x = 10.5 is inside even the box that is 1 wide, from 10 to 11, so a
        // missing tooltip cannot be blamed on its position.
        frame(10.5f, 20, false, [&] { view->text({10, 10, c.width, 30}, c.text, 14, 0xFF112233u, 0, 0, 0); });
        ASSERT_EQ(texts(), std::vector<std::string>{c.shown}) << c.width;
        EXPECT_EQ(view->tooltip, c.shown == c.text ? "" : c.text) << c.width;
        EXPECT_EQ(drawn[0].colour, 0xFF112233u);
    }
    // Outside the clip, or with interaction off, no tooltip is asked for.
    frame(10.5f, 20, false, [&] {
        // The clip now starts at y = 100, below both the box and the pointer at y = 20. The text
        // is still too wide, but that part of it is not visible.
        view->clip = {0, 100, 1160, 600};
        view->text({10, 10, 1, 30}, euros, 14, 0xFF112233u, 0, 0, 0);
    });
    EXPECT_EQ(view->tooltip, "");
    frame(10.5f, 20, false, [&] {
        view->canvas.interactive = false;
        view->text({10, 10, 1, 30}, euros, 14, 0xFF112233u, 0, 0, 0);
        view->canvas.interactive = true;
    });
    EXPECT_EQ(view->tooltip, "");
    // A box without area draws nothing at all, while one only 1 wide still gets its ellipsis.
    frame(20, 20, false, [&] { view->text({10, 10, 0, 30}, "No area", 14, 0xFF112233u, 0, 0, 0); });
    EXPECT_TRUE(drawn.empty());
}

TEST_F(WidgetTest, PathTextKeepsWholeLeadingFoldersAndTheFileName) {
    const std::string path = "/home/user/alpha/beta/gamma/Game.korvelproj";
    const std::string file = kEllipsis + "/Game.korvelproj";
    struct Case {
        std::string text;
        // For "/home/user/alpha/be" and the file name there is room for half of "beta", but the
        // cut goes back to the slash after "alpha".
        std::string widthOf;  // the box is as wide as this text and half a pixel
        std::string shown;
        bool tooltip;
    } cases[] = {
        {path, path, path, false},
        {path, "/home/user/alpha/" + file, "/home/user/alpha/" + file, true},
        {path, "/home/user/alpha/be" + file, "/home/user/alpha/" + file, true},  // no half folder
        {path, "/" + file, "/" + file, true},
        {"/home/user/Game.korvelproj", "/home/" + file, "/home/" + file, true},
        {"NameWithoutAnyFolders", "NameWith" + kEllipsis, "NameWith" + kEllipsis, true},
        {"/Root-level-name", "/Root-le" + kEllipsis, "/Root-le" + kEllipsis, true},
    };
    // The last two texts have no folder to give up, so they are cut character by character at the
    // end.
    for (const Case& c : cases) {
        const float width = measure(c.widthOf, 13) + 0.5f;
        frame(20, 20, false, [&] { view->fitText({10, 10, width, 22}, c.text, 13); });
        ASSERT_EQ(texts(), std::vector<std::string>{c.shown}) << c.widthOf;
        EXPECT_EQ(view->tooltip, c.tooltip ? c.text : "") << c.widthOf;
        EXPECT_EQ(drawn[0].colour, view->muted);
    }
}

TEST_F(WidgetTest, RowsHeadersAndParagraphsPlaceTheirTextsByTheirMargins) {
    struct Case {
        const char* name;
        std::function<void()> paint;
        // The boxes follow from a left edge of 200 and a right edge of 900: header and paragraph
        // are 900 - 200 = 700 wide. Row texts start 40 further in, and the last argument is taken
        // from their width, 642 with 0 and 492 with 150. With a detail the title moves up from 118
        // to 107, and the detail starts right under it at 107 + 24 = 131.
        std::vector<ryx::Box> boxes;
    } cases[] = {
        {"row with detail", [&] { view->paintSettingRow(200, 900, 100, Icon::None, "Catalog", "/srv/feed.json", 150); },
         {{240, 107, 492, 24}, {240, 131, 492, 22}}},
        {"row without detail", [&] { view->paintSettingRow(200, 900, 100, Icon::None, "Catalog", "", 0); },
         {{240, 118, 642, 24}}},
        {"section header", [&] { view->paintSectionHeader(200, 900, 300, "Integrations"); }, {{200, 316, 700, 28}}},
        {"paragraph", [&] { view->paragraph(200, 900, "Nothing here yet"); }, {{200, 132, 700, 92}}},
    };
    for (const Case& c : cases) {
        frame(0, 0, false, c.paint);
        // The count must match before boxes is indexed. It also catches an empty detail drawn as a
        // second text.
        ASSERT_EQ(drawn.size(), c.boxes.size()) << c.name;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].box.x, c.boxes[i].x) << c.name;
            EXPECT_EQ(drawn[i].box.y, c.boxes[i].y) << c.name;
            EXPECT_EQ(drawn[i].box.width, c.boxes[i].width) << c.name;
            EXPECT_EQ(drawn[i].box.height, c.boxes[i].height) << c.name;
        }
    }
}

TEST(TrimWhitespace, DropsOuterSpacesTabsAndLineBreaksOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a\tb  ", "a\tb"}, {"\r\n x y \n", "x y"}, {" \t\r\n", ""}, {"", ""}, {"plain", "plain"}};
    // The tab inside "a\tb" stays, and a text of nothing but whitespace comes out empty.
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(trimWhitespace(text), trimmed) << text;
}

TEST(TextEdit, KeysChangeTheTextByTheFieldRules) {
    // Exactly as long as a field may get. 4095 bytes and one more are taken; 4093 and four more
    // would make 4097, and then none of the four is added.
    const std::string full(4096, 'x');
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        const char* name;
        std::string text;
        bool selectAll;
        // The first flag erases one character, both flags together clear the text, and the string
        // is what was typed. Erasing comes before typing, so "abc" becomes "ab" and then "abx".
        TextEdit edit;
        std::string expected;
        bool selectAllAfter;
        bool changed;
    } cases[] = {
        {"typing appends", "ab", false, {false, false, "c"}, "abc", false, true},
        {"typing replaces a selection", "abc", true, {false, false, "x"}, "x", false, true},
        {"backspace takes a whole character", "a" + euro, false, {true, false, ""}, "a", false, true},
        {"backspace clears a selection", "abc", true, {true, false, ""}, "", false, true},
        {"delete clears without a selection", "abc", false, {true, true, ""}, "", false, true},
        {"backspace on nothing", "", false, {true, false, ""}, "", false, false},
        {"erase then type", "abc", false, {true, false, "x"}, "abx", false, true},
        {"a tab is refused", "ab", false, {false, false, "c\td"}, "ab", false, false},
        {"a line break is refused", "ab", false, {false, false, "c\nd"}, "ab", false, false},
        {"a carriage return is refused", "ab", true, {false, false, "c\rd"}, "ab", true, false},
        {"up to 4096 bytes are taken", full.substr(1), false, {false, false, "y"}, full.substr(1) + "y", false, true},
        {"beyond 4096 bytes is dropped whole", full.substr(3), false, {false, false, "wxyz"}, full.substr(3), false,
         false},
        {"a selection makes room", full, true, {false, false, full}, full, false, true},
        {"nothing typed keeps the selection", "abc", true, {false, false, ""}, "abc", true, false},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        bool selectAll = c.selectAll;
        // The result tells whether an edit was applied, not whether the text differs: replacing a
        // selected full text with an equal one returns true. A selection survives just when the
        // result is false.
        EXPECT_EQ(applyTextEdit(text, selectAll, c.edit), c.changed) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_EQ(selectAll, c.selectAllAfter) << c.name;
    }
}

TEST_F(WidgetTest, EditTextTakesTheWindowsTypingAndErasing) {
    GLFWwindow* handle = window->glfwWindow();
    // GLFW hands out a callback only when another is set, so it is taken out and put straight
    // back.
    const GLFWkeyfun key = glfwSetKeyCallback(handle, nullptr);
    glfwSetKeyCallback(handle, key);
    const GLFWcharfun character = glfwSetCharCallback(handle, nullptr);
    glfwSetCharCallback(handle, character);

    std::string value = "Spa";
    bool selectAll = false;
    const auto edit = [&] {
        view->dirty = false;
        // The pump closes the interval in which the keys arrived, and editText then reads that
        // input, so it has to come first. dirty is cleared beforehand to show the effect of this
        // one call.
        ASSERT_TRUE(window->pumpEvents(false, false));
        view->editText(value, selectAll);
    };
    character(handle, 'c');
    character(handle, 0x20AC);
    // Both characters arrive in one interval and are appended in order; the code point 0x20AC
    // becomes three bytes.
    edit();
    EXPECT_EQ(value, "Spac\xE2\x82\xAC");
    EXPECT_TRUE(view->dirty);
    key(handle, GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
    edit();
    EXPECT_EQ(value, "Spac");
    // The repeats of a held key erase just as its first press does.
    key(handle, GLFW_KEY_BACKSPACE, 0, GLFW_REPEAT, 0);
    edit();
    EXPECT_EQ(value, "Spa");
    // No key came since the last pump. The earlier backspace must not be applied again, and the
    // View must not ask for a repaint.
    edit();
    EXPECT_EQ(value, "Spa");
    EXPECT_FALSE(view->dirty);
    selectAll = true;
    character(handle, 'Z');
    edit();
    EXPECT_EQ(value, "Z");
    EXPECT_FALSE(selectAll);
    key(handle, GLFW_KEY_DELETE, 0, GLFW_PRESS, 0);
    edit();
    EXPECT_EQ(value, "");
}

}  // namespace
}  // namespace hub::testing
