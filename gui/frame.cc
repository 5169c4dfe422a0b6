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

void View::draw(int width, int height, float uiScale) {
    scale = uiScale;
    this->width = static_cast<float>(width) / uiScale;
    this->height = static_cast<float>(height) / uiScale;
    canvas.painter().fillBox({0, 0, static_cast<float>(width), static_cast<float>(height)}, paper, 0);
}

}  // namespace hub
