#include "gui/view.h"

namespace hub {

// Nothing to take yet: no background work is started.
void View::update() {}

void View::draw(int width, int height, float uiScale) {
    scale = uiScale;
    this->width = static_cast<float>(width) / uiScale;
    this->height = static_cast<float>(height) / uiScale;
    canvas.painter().fillBox({0, 0, static_cast<float>(width), static_cast<float>(height)}, paper, 0);
}

}  // namespace hub
