/*
 * Notices changes to the hub's files and cloud markers and reloads the view. It looks about once a
 * second, or at once when the window gains focus, and follows a reload with an account check or a
 * cloud refresh where needed.
 */
#include <GLFW/glfw3.h>

#include "core/hub_home.h"
#include "gui/view.h"

namespace hub {

void View::checkStorage() {
    const bool nowFocused = window->focused();
    const bool gained = nowFocused && !focused;
    focused = nowFocused;
    const double now = glfwGetTime();
    if (!gained && now < nextFileCheck) return;
    nextFileCheck = now + 1.0;

    const bool changed = gained || hubHome().lexically_normal() != hub->home().lexically_normal() ||
                         lastWriteTime(hub->home() / "hub.json") != hubJsonTime ||
                         lastWriteTime(hub->versionsDirectory()) != versionsTime;
    bool marker = false;
    if (nowFocused || changed) {
        for (const Project& project : projects) marker = marker || cloudMarkerChanged(server, project);
    }
    if (!changed && !marker) return;
    // Copied first because reload may change server.
    const std::string before = server;
    reload();
    if (server != before || (gained && webPageOpened)) {
        webPageOpened = false;
        checkAccount();
    } else if (marker && (tokenKnown || accountTask.valid())) {
        refreshCloud(false);
    }
}

}  // namespace hub
