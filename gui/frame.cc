#include <GLFW/glfw3.h>

#include <exception>

#include "gui/view.h"

namespace hub {

void View::update() {
    try {
        pollReleases();
        pollAccount();
        pollProjectResult();
        pollCloudCovers();
        pollIntResult();
        pollStatusResult();
        pollWork();
        // While a job runs its status stays and the input waits.
        if (!busyLabel.empty()) return;
        if (!dialog && menu.empty()) checkStorage();
        handleKeys();
        if (!status.empty() && statusExpiry < glfwGetTime()) {
            status.clear();
            dirty = true;
        }
    } catch (const std::exception& error) {
        setStatus(error.what(), true);
    }
}

}  // namespace hub
