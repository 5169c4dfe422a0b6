/*
 * Checks how a window starts, gathers input, changes size and closes, against a virtual X display.
 * The tests call the window's own GLFW callbacks directly, so input arrives at exact points
 * without a real keyboard or mouse. Those calls collect events for the current interval, and the
 * next pumpEvents() publishes them as the input of one frame. GLFW is state of the whole process
 * shared by all windows, so several tests also check when it starts and stops.
 */
#include "render/window/window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "platform/close_signals.h"
#include "tests/render/support/xvfb_display.h"
#include "tests/support/temp_home.h"

namespace {

// Whether GLFW is running: any call before glfwInit or after glfwTerminate reports this error.
bool glfwRunning() {
    // Reading the error clears it, so an older error cannot be mistaken for the one glfwGetTime()
    // may raise. Both calls to glfwGetError() are allowed while GLFW is not initialized.
    glfwGetError(nullptr);
    glfwGetTime();
    return glfwGetError(nullptr) != GLFW_NOT_INITIALIZED;
}

using WindowWithoutServer = korvel::testing::TempHome;

TEST_F(WindowWithoutServer, RefusesToStartWithoutADisplay) {
    ::unsetenv("DISPLAY");
    try {
        // The constructor must throw, because GLFW has no X server to connect to once DISPLAY is
        // gone.
        korvel::Window window(400, 300, "Korvel Hub", true);
        FAIL() << "a window was made without a display";
    } catch (const std::runtime_error& error) {
        // The text after the dash is GLFW's own description, so the reason for the failure has to
        // survive into the exception.
        EXPECT_STREQ(error.what(), "Cannot initialize GLFW - X11: The DISPLAY environment variable is missing");
    }
    // A constructor that throws gets no destructor call, so it must leave GLFW stopped by itself.
    EXPECT_FALSE(glfwRunning());
}

TEST_F(WindowWithoutServer, RefusesBadDimensionsAndTitlesBeforeStartingGlfw) {
    struct Case {
        int width, height;
        const char* title;
    };
    // Zero and negative sizes are tried on each axis, then a null title with a good size.
    const Case cases[] = {{0, 300, "t"}, {400, 0, "t"}, {-1, 300, "t"}, {400, -300, "t"}, {400, 300, nullptr}};
    for (const Case& c : cases) {
        try {
            korvel::Window window(c.width, c.height, c.title, true);
            ADD_FAILURE() << c.width << "x" << c.height;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Invalid window dimensions or title");
        }
    }
    // There is a display variable or not, it makes no difference here: the arguments are rejected
    // before GLFW is touched.
    EXPECT_FALSE(glfwRunning());
}

// Gives each test a hidden 400 x 300 window and the callbacks it installed. A test that replaces
// the window must fetch the handle and callbacks again, since those kept here belong to the first
// window.
class WindowOnXvfb : public korvel::testing::XvfbDisplay {
protected:
    void SetUp() override {
        XvfbDisplay::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so without this
        // check a window would be created with no display behind it.
        if (HasFatalFailure()) return;
        window = std::make_unique<korvel::Window>(400, 300, "Korvel Hub", true);
        handle = window->glfwWindow();
        // The callbacks the window installed, as GLFW calls them.
        key = glfwSetKeyCallback(handle, nullptr);
        // GLFW has no getter for callbacks, but each setter returns the previous one. Setting null
        // and then putting the result back reads it without changing the window.
        glfwSetKeyCallback(handle, key);
        character = glfwSetCharCallback(handle, nullptr);
        glfwSetCharCallback(handle, character);
        button = glfwSetMouseButtonCallback(handle, nullptr);
        glfwSetMouseButtonCallback(handle, button);
        scroll = glfwSetScrollCallback(handle, nullptr);
        glfwSetScrollCallback(handle, scroll);
        drop = glfwSetDropCallback(handle, nullptr);
        glfwSetDropCallback(handle, drop);
        focus = glfwSetWindowFocusCallback(handle, nullptr);
        glfwSetWindowFocusCallback(handle, focus);
        // The tests call these pointers directly, so a missing callback must stop the test here
        // and not crash it later.
        ASSERT_NE(key, nullptr);
        ASSERT_NE(character, nullptr);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(drop, nullptr);
        ASSERT_NE(focus, nullptr);
    }

    void TearDown() override {
        // The window goes first because it still uses the X display that the base class then takes
        // down.
        window.reset();
        XvfbDisplay::TearDown();
    }

    // Ends the current input interval without Escape closing the window and without asking for a
    // wait.
    void pump() { ASSERT_TRUE(window->pumpEvents(false, false)); }

    std::unique_ptr<korvel::Window> window;
    // Borrowed from window, and invalid as soon as that window is destroyed.
    GLFWwindow* handle = nullptr;
    GLFWkeyfun key = nullptr;
    GLFWcharfun character = nullptr;
    GLFWmousebuttonfun button = nullptr;
    GLFWscrollfun scroll = nullptr;
    GLFWdropfun drop = nullptr;
    GLFWwindowfocusfun focus = nullptr;
};

TEST_F(WindowOnXvfb, AHiddenWindowHasItsFramebufferAndANativeHandle) {
    // The virtual display does not scale, so framebuffer pixels equal the requested window size.
    EXPECT_EQ(window->framebufferWidth(), 400);
    EXPECT_EQ(window->framebufferHeight(), 300);
    const korvel::NativeWindow native = window->nativeHandle();
    EXPECT_NE(native.display, nullptr);
    EXPECT_NE(native.window, 0u);
    // Hidden is not iconified: waiting while hidden does not block.
    EXPECT_TRUE(window->pumpEvents(false, true));
    EXPECT_EQ(glfwGetWindowAttrib(handle, GLFW_VISIBLE), GLFW_FALSE);
}

TEST_F(WindowOnXvfb, KeysPressedWithinAnIntervalShowForOneFrame) {
    // The press and release of A both fall between two pumps. Sampling the key state once a frame
    // would miss it, so the press itself has to be remembered.
    key(handle, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    key(handle, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    key(handle, GLFW_KEY_B, 0, GLFW_REPEAT, 0);
    key(handle, -1, 0, GLFW_PRESS, 0);
    // GLFW's last key is 348, so 349 is the first index past the end and must be dropped, as must
    // -1, the value GLFW uses for an unknown key.
    key(handle, 349, 0, GLFW_PRESS, 0);
    key(handle, 0, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(window->keyPressed(GLFW_KEY_A));  // not before the pump
    pump();
    EXPECT_TRUE(window->keyPressed(GLFW_KEY_A));
    // keyDown() reports the state at this moment, and A is not held.
    EXPECT_FALSE(window->keyDown(GLFW_KEY_A));
    EXPECT_FALSE(window->keyPressed(GLFW_KEY_B));
    // A repeat counts for keyPressedOrRepeated() but not for keyPressed(), as with B here.
    EXPECT_TRUE(window->keyPressedOrRepeated(GLFW_KEY_B));
    EXPECT_TRUE(window->keyPressed(0));
    EXPECT_FALSE(window->keyPressed(-1));
    EXPECT_FALSE(window->keyPressed(349));
    EXPECT_FALSE(window->keyPressedOrRepeated(349));
    EXPECT_FALSE(window->keyDown(31));
    EXPECT_FALSE(window->keyDown(349));
    int flags = 0;
    // The two flags are A and key 0. The repeat of B and both out-of-range keys must leave no mark
    // anywhere in the array.
    for (bool pressed : window->lastInput().pressed) flags += pressed;
    EXPECT_EQ(flags, 2);
    // A second pump with no new events replaces the published input with an empty interval.
    pump();
    EXPECT_FALSE(window->keyPressed(GLFW_KEY_A));
    EXPECT_FALSE(window->keyPressedOrRepeated(GLFW_KEY_B));
}

TEST_F(WindowOnXvfb, TypedCharactersAreEncodedAndBadCodePointsDropped) {
    // The first four must vanish: a control character, the first and last surrogates, and the
    // value just past the Unicode range. The other five need one, two, three, four and four bytes
    // in UTF-8, ending with the highest valid code point.
    for (unsigned int codePoint : {0x1Fu, 0xD800u, 0xDFFFu, 0x110000u, 0x41u, 0xE9u, 0x20ACu, 0x1F600u, 0x10FFFFu}) {
        character(handle, codePoint);
    }
    pump();
    EXPECT_EQ(window->lastInput().text, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
}

TEST_F(WindowOnXvfb, ButtonsWheelAndDropsAreCollectedInOrder) {
    button(handle, 0, GLFW_PRESS, 0);
    // Buttons run from 0 to 7, so 7 is the last accepted and 8 the first refused. The release of
    // button 1 must not count as a press.
    button(handle, 7, GLFW_PRESS, 0);
    button(handle, 8, GLFW_PRESS, 0);
    button(handle, 1, GLFW_RELEASE, 0);
    scroll(handle, 5.0, 1.5);
    // Vertical steps add up within an interval, 1.5 - 0.25 = 1.25, and the horizontal values are
    // ignored. These numbers are exact in binary, so the test can compare for equality.
    scroll(handle, -3.0, -0.25);
    const char* first[] = {"/tmp/a b.png", "/tmp/\xC3\xA9"};
    const char* second[] = {"/tmp/c"};
    // Two drops within one interval must be joined in order, not replaced by the later one. The
    // paths include a space and non-ASCII bytes to show that they pass through unchanged.
    drop(handle, 2, first);
    drop(handle, 1, second);
    pump();
    EXPECT_TRUE(window->mousePressed(0));
    EXPECT_TRUE(window->mousePressed(7));
    EXPECT_FALSE(window->mousePressed(1));
    EXPECT_FALSE(window->mousePressed(8));
    EXPECT_FALSE(window->mousePressed(-1));
    EXPECT_FALSE(window->mouseDown(0));
    EXPECT_FALSE(window->mouseDown(8));
    EXPECT_EQ(window->lastInput().scroll, 1.25f);
    const std::vector<std::string> drops = {"/tmp/a b.png", "/tmp/\xC3\xA9", "/tmp/c"};
    EXPECT_EQ(window->lastInput().drops, drops);
}

TEST_F(WindowOnXvfb, LosingFocusForgetsTheIntervalSoFar) {
    // X is published by the pump, while A, the letter and the scroll that follow are still waiting
    // when focus is lost.
    key(handle, GLFW_KEY_X, 0, GLFW_PRESS, 0);
    pump();
    key(handle, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    character(handle, 'a');
    scroll(handle, 0, 2);
    focus(handle, GLFW_FALSE);
    EXPECT_TRUE(window->keyPressed(GLFW_KEY_X));  // the completed interval is untouched
    key(handle, GLFW_KEY_B, 0, GLFW_PRESS, 0);
    character(handle, 'b');
    // Gaining focus clears nothing, so B and its letter, which came after the loss, survive to the
    // next pump.
    focus(handle, GLFW_TRUE);
    pump();
    EXPECT_FALSE(window->keyPressed(GLFW_KEY_A));
    EXPECT_FALSE(window->keyPressed(GLFW_KEY_X));
    EXPECT_TRUE(window->keyPressed(GLFW_KEY_B));
    EXPECT_EQ(window->lastInput().text, "b");
    EXPECT_EQ(window->lastInput().scroll, 0.0f);
}

TEST_F(WindowOnXvfb, EscapeClosesOnlyWhenAsked) {
    key(handle, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    // With the first argument false, Escape is an ordinary key press.
    EXPECT_TRUE(window->pumpEvents(false, true));
    EXPECT_TRUE(window->keyPressed(GLFW_KEY_ESCAPE));
    EXPECT_FALSE(glfwWindowShouldClose(handle));
    key(handle, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    // With the first argument true, the same pump that sees Escape marks the window for closing
    // and returns false.
    EXPECT_FALSE(window->pumpEvents(true, false));
    EXPECT_TRUE(glfwWindowShouldClose(handle));
}

TEST_F(WindowOnXvfb, AClosedWindowEndsThePump) {
    glfwSetWindowShouldClose(handle, GLFW_TRUE);
    // A pending close ends the pump whether or not waiting was requested.
    EXPECT_FALSE(window->pumpEvents(false, true));
    EXPECT_FALSE(window->pumpEvents(false, false));
}

TEST_F(WindowOnXvfb, ACloseSignalClosesTheWindowAndWakesTheEventWait) {
    // This must exist before the signal is sent: SIGTERM would otherwise end the test process.
    korvel::platform::CloseSignals signals([this] { window->requestClose(); });
    std::thread sender([] {
        // The delay gives the main thread time to enter its event wait, so the signal has a wait
        // to interrupt.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(getpid(), SIGTERM);
    });
    // Other events of the window may end a wait first: wait until the watcher's close arrives,
    // which must wake the wait well before the bound.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!glfwWindowShouldClose(handle) && std::chrono::steady_clock::now() < bound) glfwWaitEventsTimeout(10.0);
    // A joinable thread must not be destroyed, so the join comes before anything that could leave
    // the test.
    sender.join();
    EXPECT_TRUE(glfwWindowShouldClose(handle));
    EXPECT_FALSE(window->pumpEvents(false, true));
}

TEST_F(WindowOnXvfb, GlfwRunsUntilTheLastWindowIsDestroyed) {
    auto second = std::make_unique<korvel::Window>(200, 100, "Second", true);
    EXPECT_EQ(second->framebufferWidth(), 200);
    // The first window's destruction must not terminate GLFW while the second still uses it, so
    // the second is pumped and measured afterwards.
    window.reset();
    EXPECT_TRUE(glfwRunning());
    EXPECT_TRUE(second->pumpEvents(false, true));
    EXPECT_EQ(second->framebufferHeight(), 100);
    second.reset();
    EXPECT_FALSE(glfwRunning());
    // And it starts again for the next window.
    window = std::make_unique<korvel::Window>(100, 100, "Again", true);
    EXPECT_TRUE(glfwRunning());
}

TEST_F(WindowOnXvfb, TheCursorIsReadInFramebufferPixels) {
    // The hidden window is replaced by a visible one, because the cursor is set and read on the
    // real window here.
    window.reset();
    window = std::make_unique<korvel::Window>(400, 300, "Visible", false);
    glfwSetCursorPos(window->glfwWindow(), 100, 50);
    ASSERT_TRUE(window->pumpEvents(false, true));
    EXPECT_EQ(window->cursorX(), 100.0f);
    EXPECT_EQ(window->cursorY(), 50.0f);
}

TEST_F(WindowOnXvfb, F11GoesFullscreenOnTheMonitorAndBackToTheWindowedSize) {
    window.reset();
    window = std::make_unique<korvel::Window>(400, 300, "Visible", false);
    GLFWwindow* visible = window->glfwWindow();
    // The new window's key callback is fetched again by the same set-and-restore step as in
    // SetUp().
    key = glfwSetKeyCallback(visible, nullptr);
    glfwSetKeyCallback(visible, key);
    key(visible, GLFW_KEY_F11, 0, GLFW_PRESS, 0);
    // The size and monitor are checked after a pump, once the F11 press has been handled.
    ASSERT_TRUE(window->pumpEvents(false, true));
    EXPECT_EQ(glfwGetWindowMonitor(visible), glfwGetPrimaryMonitor());
    int width = 0, height = 0;
    glfwGetWindowSize(visible, &width, &height);
    // This is the size of the virtual screen, so fullscreen covers all of it.
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    key(visible, GLFW_KEY_F11, 0, GLFW_PRESS, 0);
    ASSERT_TRUE(window->pumpEvents(false, true));
    EXPECT_EQ(glfwGetWindowMonitor(visible), nullptr);
    glfwGetWindowSize(visible, &width, &height);
    // The windowed size has to be remembered across fullscreen, since the window itself was 1280 x
    // 1024 in between.
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
}

// Tests the arithmetic alone, so it needs neither a display nor a window.
TEST(WindowCursor, ScalesWindowPointsToTheFramebuffer) {
    struct Case {
        double x, y;
        int windowWidth, windowHeight, framebufferWidth, framebufferHeight;
        float expectedX, expectedY;
    };
    // Each axis scales by framebuffer side over window side: 100 * 600 / 400 = 150 while y stays
    // at 50. With window sides 0 and -2 both taken as 1, (3, 4) becomes (30, 40) and nothing is
    // divided by zero. A cursor outside the window is not clamped: -10 * 50 / 100 = -5.
    const Case cases[] = {
        {100, 50, 400, 300, 800, 600, 200, 100},  // high-DPI: twice the window size
        {100, 50, 400, 300, 400, 300, 100, 50},  {100, 50, 400, 300, 600, 300, 150, 50},
        {3, 4, 0, -2, 10, 10, 30, 40},  // a window side below 1 counts as 1
        {-10, 5, 100, 100, 50, 50, -5, 2.5f},
    };
    for (const Case& c : cases) {
        float x = 0, y = 0;
        korvel::framebufferPoint(c.x, c.y, c.windowWidth, c.windowHeight, c.framebufferWidth, c.framebufferHeight, x,
                                 y);
        EXPECT_EQ(x, c.expectedX);
        EXPECT_EQ(y, c.expectedY);
    }
}

}  // namespace
