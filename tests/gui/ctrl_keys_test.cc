// Ctrl shortcuts, with key events sent through the X server so that GLFW records Ctrl as held
// down, as it does for the keyboard.
#include "tests/gui/view_fixture.h"

#include <GLFW/glfw3.h>

// Last: Xlib's macros (None, Bool, ...) would rename the project's own names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace hub::testing {
namespace {

class CtrlKeysTest : public ViewTest {
protected:
    void serverKey(KeySym symbol, bool press) {
        const korvel::NativeWindow native = window->nativeHandle();
        Display* display = static_cast<Display*>(native.display);
        XEvent event{};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = display;
        event.xkey.window = static_cast<::Window>(native.window);
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.keycode = XKeysymToKeycode(display, symbol);
        event.xkey.same_screen = True;
        // As the server marks a key that goes down with Control held.
        event.xkey.state = controlHeld_ ? ControlMask : 0;
        if (symbol == XK_Control_L) controlHeld_ = press;
        XSendEvent(display, event.xkey.window, False, press ? KeyPressMask : KeyReleaseMask, &event);
        XSync(display, False);
    }
    void frame() {
        window->pumpEvents(false, false);
        view->update();
    }

private:
    bool controlHeld_ = false;
};

TEST_F(CtrlKeysTest, CtrlShortcutsSwitchPagesAndFocusTheSearch) {
    struct Case {
        KeySym key;
        std::int32_t page;
        bool searchFocused;
    };
    const Case cases[] = {{XK_comma, 2, false}, {XK_f, 0, true}, {XK_comma, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key);
        serverKey(XK_Control_L, true);
        serverKey(c.key, true);
        serverKey(c.key, false);
        frame();
        serverKey(XK_Control_L, false);
        frame();
        EXPECT_EQ(view->page, c.page);
        EXPECT_EQ(view->searchFocused, c.searchFocused);
        EXPECT_EQ(view->searchSelectAll, c.searchFocused);
        view->searchSelectAll = false;
    }
    // Without Ctrl the letter is no shortcut.
    serverKey(XK_f, true);
    serverKey(XK_f, false);
    frame();
    EXPECT_EQ(view->page, 2);
    EXPECT_FALSE(view->searchFocused);
}

// xdotool and a quick hand let Control go before the frame reads the keys: the chord counts all
// the same, and what was typed just before it stays.
TEST_F(CtrlKeysTest, AChordWhoseControlIsLetGoWithinTheFrameStillCounts) {
    const struct {
        KeySym key;
        std::int32_t page;
    } cases[] = {{XK_comma, 2}, {XK_f, 0}, {XK_comma, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key);
        serverKey(XK_Control_L, true);
        serverKey(c.key, true);
        serverKey(c.key, false);
        serverKey(XK_Control_L, false);
        frame();
        EXPECT_EQ(view->page, c.page);
    }

    serverKey(XK_Control_L, true);
    serverKey(XK_f, true);
    serverKey(XK_f, false);
    serverKey(XK_Control_L, false);
    frame();
    ASSERT_TRUE(view->searchFocused);
    for (const KeySym letter : {XK_o, XK_r, XK_b}) {
        serverKey(letter, true);
        serverKey(letter, false);
    }
    serverKey(XK_Control_L, true);
    frame();
    EXPECT_EQ(view->search, "orb");
    serverKey(XK_a, true);
    serverKey(XK_a, false);
    serverKey(XK_c, true);
    serverKey(XK_c, false);
    serverKey(XK_Control_L, false);
    frame();
    const char* copied = glfwGetClipboardString(window->glfwWindow());
    EXPECT_STREQ(copied, "orb");
    EXPECT_EQ(view->status, "Copied to clipboard.");
    EXPECT_EQ(view->search, "orb");
}

}  // namespace
}  // namespace hub::testing
