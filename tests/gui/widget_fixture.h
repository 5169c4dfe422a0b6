// A ViewTest that runs widget frames at UI scale 1 with the pointer set through the window, and
// keeps the texts each frame draws.
#pragma once

#include <GLFW/glfw3.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/gui/view_fixture.h"

namespace hub::testing {

class WidgetTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view->canvas.recorder = &drawn;
        view->scale = 1;
        view->width = 1160;
        view->height = 738;
    }

    // One frame with the pointer at (x, y) and the primary button as given; paint runs between
    // the frame's start, as the View's draw begins it, and the mesh.
    void frame(float x, float y, bool down, const std::function<void()>& paint) {
        window->setTestPointer(x, y, down);
        ASSERT_TRUE(window->pumpEvents(false, false));
        ui->beginFrame(1160, 738, window->cursorX(), window->cursorY(), window->mouseDown(0));
        view->pointerX = window->cursorX();
        view->pointerY = window->cursorY();
        view->hitId = 1;
        view->hovered = false;
        view->tooltip.clear();
        view->clip = {0, 0, view->width, view->height};
        drawn.clear();
        paint();
        ui->buildMesh();
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> shown;
        for (const drevo::DrawnText& text : drawn) shown.push_back(text.text);
        return shown;
    }

    // Width in pixels of the text in the regular face at the size.
    float measure(const std::string& text, float size) {
        float width = 0;
        frame(0, 0, false, [&] { width = view->canvas.measureText(text, drevo::TextStyle{size, 0, 0, 1}); });
        return width;
    }

    std::vector<drevo::DrawnText> drawn;
};

}  // namespace hub::testing
