// korvel::Window: the hub's one top-level window, without a graphics context, turning GLFW's
// event callbacks into per-frame input for an immediate-mode user interface.
#pragma once

#include <cstdint>
#include <optional>

#include "render/window/input.h"

struct GLFWwindow;

namespace korvel {

// What a Vulkan surface is made for: the X display connection and one of its windows.
struct NativeWindow {
    void* display;
    uint64_t window;
};

// Keeps GLFW started while it lives, counted together with the windows, so that a program can
// ask the display before its window exists. Throws std::runtime_error when GLFW cannot start.
class GlfwSession {
public:
    GlfwSession();
    ~GlfwSession();
    GlfwSession(const GlfwSession&) = delete;
    GlfwSession& operator=(const GlfwSession&) = delete;
};

class Window {
public:
    // Throws std::invalid_argument for a size not above 0 or a null title, std::runtime_error
    // when GLFW cannot start or make the window.
    Window(int width, int height, const char* title, bool hidden);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Ends the event interval; false when the window must close. With waitWhileHidden it blocks
    // while the window is iconified or has no framebuffer.
    bool pumpEvents(bool closeOnEscape, bool waitWhileHidden);

    // Closes the window as its close button does and wakes the event wait; from any thread.
    void requestClose();

    bool keyDown(int key) const;
    bool keyPressed(int key) const;
    bool keyPressedOrRepeated(int key) const;
    // Went down during the interval while a Control key was held: the chord stays whole when
    // Control is let go before the interval ends.
    bool controlPressed(int key) const;
    bool mouseDown(int button) const;
    bool mousePressed(int button) const;
    int framebufferWidth() const;
    int framebufferHeight() const;
    NativeWindow nativeHandle() const;
    // The display scale the window is shown at (1 for 96 dots per inch).
    float contentScale() const;
    bool focused() const;

    // A test's own pointer and focus, read from the next pumpEvents on in place of what the
    // window system reports: the cursor in framebuffer pixels and the primary button, whose
    // going down counts as a press.
    void setTestPointer(float x, float y, bool down);
    void setTestFocus(bool focused);

    // The last completed interval and the cursor in framebuffer pixels.
    const WindowInput& lastInput() const { return lastInput_; }
    float cursorX() const { return cursorX_; }
    float cursorY() const { return cursorY_; }

    GLFWwindow* glfwWindow() const { return window_; }

private:
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onScroll(GLFWwindow* window, double x, double y);
    static void onChar(GLFWwindow* window, unsigned int codePoint);
    static void onDrop(GLFWwindow* window, int count, const char** paths);
    static void onFocus(GLFWwindow* window, int focused);

    bool closeNow();
    void updateCursor();
    void toggleFullscreen();

    struct TestPointer {
        float x = 0.0f;
        float y = 0.0f;
        bool down = false;
    };

    GLFWwindow* window_ = nullptr;
    std::optional<TestPointer> testPointer_;
    std::optional<bool> testFocus_;
    WindowInput input_;
    WindowInput lastInput_;
    float cursorX_ = 0.0f;
    float cursorY_ = 0.0f;
    bool wasMaximized_ = false;
    int32_t windowedX_ = 0;
    int32_t windowedY_ = 0;
    int32_t windowedWidth_ = 0;
    int32_t windowedHeight_ = 0;
};

}  // namespace korvel
