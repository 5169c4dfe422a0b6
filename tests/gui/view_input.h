// Key, wheel and drop events fed to a View's window through the callbacks the window installed,
// as GLFW would call them, followed by the frame's update.
#pragma once

#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "gui/view.h"

namespace hub::testing {

class ViewInput {
public:
    explicit ViewInput(View& view)
        : view_(view),
          handle_(view.window->glfwWindow()),
          key_(installed(handle_, glfwSetKeyCallback)),
          character_(installed(handle_, glfwSetCharCallback)),
          scroll_(installed(handle_, glfwSetScrollCallback)),
          drop_(installed(handle_, glfwSetDropCallback)) {}

    void key(int code, int action = GLFW_PRESS) { key_(handle_, code, 0, action, 0); }
    void type(const std::u32string& text) {
        for (const char32_t point : text) character_(handle_, static_cast<unsigned int>(point));
    }
    void wheel(double notches) { scroll_(handle_, 0, notches); }
    void drop(const std::vector<std::string>& paths) {
        std::vector<const char*> items;
        for (const std::string& path : paths) items.push_back(path.c_str());
        drop_(handle_, static_cast<int>(items.size()), items.data());
    }
    // Ends the event interval and runs the frame's update.
    void frame() {
        view_.window->pumpEvents(false, false);
        view_.update();
    }

private:
    // The callback the window installed, left in place.
    template <typename Callback>
    static Callback installed(GLFWwindow* handle, Callback (*install)(GLFWwindow*, Callback)) {
        const Callback callback = install(handle, nullptr);
        install(handle, callback);
        return callback;
    }

    View& view_;
    GLFWwindow* handle_;
    GLFWkeyfun key_;
    GLFWcharfun character_;
    GLFWscrollfun scroll_;
    GLFWdropfun drop_;
};

}  // namespace hub::testing
