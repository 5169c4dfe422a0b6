/*
 * Wraps a GLFW window and the shared lifetime of the GLFW library. Callbacks run while events are
 * polled or awaited and collect into input_. pumpEvents then hands that interval over to
 * lastInput_, which the "pressed" queries read until the next pump, while the "down" queries ask
 * GLFW for the present state. A test pointer or test focus, once set, takes the place of the real
 * one.
 */
#include "render/window/window.h"

#include <stdexcept>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace korvel {
namespace {

constexpr int kEscape = 256;
constexpr int kF11 = 300;

// Live windows and sessions; GLFW runs while there is one. UI thread only.
int glfwUsers = 0;

// glfwGetError also clears the error, so a second call for the same failure would lose the reason.
std::string glfwReason() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description != nullptr ? description : "unknown GLFW error";
}

// Valid only after the constructor has stored the user pointer, which it does before installing
// the callbacks.
Window& wrapper(GLFWwindow* window) { return *static_cast<Window*>(glfwGetWindowUserPointer(window)); }

// Guards the array indexing; GLFW reports keys it doesn't know as -1.
bool validKey(int key) { return key >= 0 && key < kWindowKeyCount; }
bool validButton(int button) { return button >= 0 && button < kWindowButtonCount; }

// The monitor holding the window's centre, else the primary one.
GLFWmonitor* nearestMonitor(GLFWwindow* window) {
    int x = 0, y = 0, width = 0, height = 0;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &width, &height);
    const int centreX = x + width / 2;
    const int centreY = y + height / 2;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        int left = 0, top = 0;
        glfwGetMonitorPos(monitors[i], &left, &top);
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        // The right and bottom edges are excluded, so with two 1920 wide monitors side by side, a
        // centre at x 1920 belongs to the second alone.
        if (mode != nullptr && centreX >= left && centreX < left + mode->width && centreY >= top &&
            centreY < top + mode->height) {
            return monitors[i];
        }
    }
    return glfwGetPrimaryMonitor();
}

// The count rises only after GLFW has started, so a caller that gets the exception must not call
// stopGlfw.
void startGlfw() {
    if (glfwUsers == 0 && glfwInit() != GLFW_TRUE) {
        throw std::runtime_error("Cannot initialize GLFW - " + glfwReason());
    }
    ++glfwUsers;
}

void stopGlfw() {
    if (--glfwUsers == 0) glfwTerminate();
}

}  // namespace

GlfwSession::GlfwSession() { startGlfw(); }

GlfwSession::~GlfwSession() { stopGlfw(); }

Window::Window(int width, int height, const char* title, bool hidden) {
    if (width <= 0 || height <= 0 || title == nullptr) {
        throw std::invalid_argument("Invalid window dimensions or title");
    }
    // Comes after the argument check, so a refused call takes no share of GLFW.
    startGlfw();
    glfwDefaultWindowHints();
    // GLFW would otherwise create an OpenGL context with the window.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_VISIBLE, hidden ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, hidden ? GLFW_FALSE : GLFW_TRUE);
    window_ = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window_ == nullptr) {
        // The reason is read before stopGlfw, which may shut GLFW down. The share is given back by
        // hand because the destructor doesn't run when a constructor throws.
        const std::string message = "Cannot create GLFW window - " + glfwReason();
        stopGlfw();
        throw std::runtime_error(message);
    }
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, onKey);
    glfwSetMouseButtonCallback(window_, onMouseButton);
    glfwSetScrollCallback(window_, onScroll);
    glfwSetCharCallback(window_, onChar);
    glfwSetDropCallback(window_, onDrop);
    glfwSetWindowFocusCallback(window_, onFocus);
    updateCursor();
}

Window::~Window() {
    glfwDestroyWindow(window_);
    stopGlfw();
}

// Releases are ignored, so a key pressed and let go within one interval still counts as pressed.
void Window::onKey(GLFWwindow* window, int key, int, int action, int) {
    if (!validKey(key)) return;
    WindowInput& input = wrapper(window).input_;
    if (action == GLFW_PRESS) {
        input.pressed[key] = true;
        // GLFW has taken the earlier events: its key state is the one at this press.
        if (glfwGetKey(window, GLFW_KEY_LEFT_CONTROL) == GLFW_PRESS ||
            glfwGetKey(window, GLFW_KEY_RIGHT_CONTROL) == GLFW_PRESS) {
            input.chorded[key] = true;
        }
    }
    if (action == GLFW_REPEAT) input.repeated[key] = true;
}

void Window::onMouseButton(GLFWwindow* window, int button, int action, int) {
    if (action == GLFW_PRESS && validButton(button)) wrapper(window).input_.mouse[button] = true;
}

void Window::onScroll(GLFWwindow* window, double, double y) { wrapper(window).input_.scroll += static_cast<float>(y); }

void Window::onChar(GLFWwindow* window, unsigned int codePoint) {
    appendTypedCharacter(wrapper(window).input_.text, codePoint);
}

void Window::onDrop(GLFWwindow* window, int count, const char** paths) {
    WindowInput& input = wrapper(window).input_;
    for (int i = 0; i < count; ++i) input.drops.emplace_back(paths[i]);
}

// Losing focus discards what the current interval has gathered; lastInput_ stays as it was.
void Window::onFocus(GLFWwindow* window, int focused) {
    if (focused == GLFW_FALSE) wrapper(window).input_ = WindowInput();
}

// Returns false for pumpEvents to pass on. The flag stays set, so later pumps also report closing.
bool Window::closeNow() {
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
    return false;
}

// Returns false when the window should close, leaving lastInput_ at the previous interval. With
// waitWhileHidden it blocks while the window is iconified or its framebuffer has no area, and the
// input of all those waits is gathered into one interval.
bool Window::pumpEvents(bool closeOnEscape, bool waitWhileHidden) {
    glfwPollEvents();
    if (glfwWindowShouldClose(window_)) return closeNow();
    for (;;) {
        // Tested on each pass, so Escape also ends the wait on a hidden window.
        if (closeOnEscape && input_.pressed[kEscape]) return closeNow();
        if (!waitWhileHidden) break;
        if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED) == 0 && framebufferWidth() > 0 && framebufferHeight() > 0) {
            break;
        }
        glfwWaitEvents();
        if (glfwWindowShouldClose(window_)) return closeNow();
    }
    lastInput_ = std::move(input_);
    // The reset is needed because moving a std::array of bools merely copies it: the old presses
    // would otherwise show up again in the next interval.
    input_ = WindowInput();
    // Switches before updateCursor, so the cursor is scaled by sizes queried after the change.
    if (lastInput_.pressed[kF11]) toggleFullscreen();
    updateCursor();
    return true;
}

void Window::requestClose() {
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
    // Wakes a pumpEvents blocked in glfwWaitEvents, which then sees the flag.
    glfwPostEmptyEvent();
}

void Window::updateCursor() {
    // The test position is taken as framebuffer pixels, without scaling.
    if (testPointer_) {
        cursorX_ = testPointer_->x;
        cursorY_ = testPointer_->y;
        return;
    }
    int width = 0, height = 0;
    glfwGetWindowSize(window_, &width, &height);
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window_, &x, &y);
    framebufferPoint(x, y, width, height, framebufferWidth(), framebufferHeight(), cursorX_, cursorY_);
}

// A window with a monitor is fullscreen, so it goes back to the saved rectangle. Otherwise that
// rectangle is saved and the window takes over the monitor under its centre in the monitor's
// current mode. If no mode can be found, nothing changes.
void Window::toggleFullscreen() {
    if (glfwGetWindowMonitor(window_) != nullptr) {
        glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedWidth_, windowedHeight_, GLFW_DONT_CARE);
        if (wasMaximized_) glfwMaximizeWindow(window_);
        return;
    }
    GLFWmonitor* monitor = nearestMonitor(window_);
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr) return;
    wasMaximized_ = glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == 1;
    // Restored before the rectangle is read, so that the saved one is the normal size and not the
    // maximized one; the flag brings the maximized state back later.
    if (wasMaximized_) glfwRestoreWindow(window_);
    glfwGetWindowPos(window_, &windowedX_, &windowedY_);
    glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

// The lower bound is GLFW's first key code, 32 for space; glfwGetKey raises an error for smaller
// values.
bool Window::keyDown(int key) const {
    return key >= 32 && key < kWindowKeyCount && glfwGetKey(window_, key) == GLFW_PRESS;
}

bool Window::keyPressed(int key) const { return validKey(key) && lastInput_.pressed[key]; }

bool Window::keyPressedOrRepeated(int key) const {
    return validKey(key) && (lastInput_.pressed[key] || lastInput_.repeated[key]);
}

bool Window::controlPressed(int key) const { return validKey(key) && lastInput_.chorded[key]; }

bool Window::mouseDown(int button) const {
    // While a test pointer is set, the real buttons are ignored and every button but 0 reads as
    // up.
    if (testPointer_) return button == 0 && testPointer_->down;
    return validButton(button) && glfwGetMouseButton(window_, button) == GLFW_PRESS;
}

bool Window::mousePressed(int button) const { return validButton(button) && lastInput_.mouse[button]; }

int Window::framebufferWidth() const {
    int width = 0;
    glfwGetFramebufferSize(window_, &width, nullptr);
    return width;
}

int Window::framebufferHeight() const {
    int height = 0;
    glfwGetFramebufferSize(window_, nullptr, &height);
    return height;
}

NativeWindow Window::nativeHandle() const {
    return NativeWindow{glfwGetX11Display(), static_cast<uint64_t>(glfwGetX11Window(window_))};
}

float Window::contentScale() const {
    float x = 1.0f;
    glfwGetWindowContentScale(window_, &x, nullptr);
    return x;
}

bool Window::focused() const {
    return testFocus_ ? *testFocus_ : glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE;
}

void Window::setTestPointer(float x, float y, bool down) {
    // Records a press only when the pointer goes from up to down, so repeated calls with down true
    // count once. mousePressed sees it after the next pump.
    if (down && !(testPointer_ && testPointer_->down)) input_.mouse[0] = true;
    testPointer_ = TestPointer{x, y, down};
}

void Window::setTestFocus(bool focused) { testFocus_ = focused; }

}  // namespace korvel
