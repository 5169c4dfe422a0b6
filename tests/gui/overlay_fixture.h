// A WidgetTest whose frames paint the View's overlays, with keys fed through the window's
// callbacks, and menu rows and dialog choices that log what they run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/gui/view_input.h"
#include "tests/gui/widget_fixture.h"

namespace hub::testing {

class OverlayTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (HasFatalFailure()) return;
        input = std::make_unique<ViewInput>(*view);
    }
    void TearDown() override {
        input.reset();
        WidgetTest::TearDown();
    }

    // One frame of the overlays with the pointer at (x, y).
    void paint(float x, float y, bool down = false) {
        frame(x, y, down, [&] { view->overlays(); });
    }
    // A press and release of the key, then the frame's update.
    void press(int key) {
        input->key(key, GLFW_PRESS);
        input->key(key, GLFW_RELEASE);
        input->frame();
    }
    // A row whose action logs its label.
    Item row(const std::string& label, std::vector<Item> children = {}) {
        return Item{label, [this, label] { log.push_back(label); }, Icon::None, std::move(children), false};
    }
    Dialog::Choice choice(const std::string& label, bool enabled) {
        Dialog::Choice made{label, "", Icon::None, nullptr, false};
        if (enabled) made.action = [this, label] { log.push_back(label); };
        return made;
    }
    // Rows "Item 0" ... of the given count.
    std::vector<Item> rows(int count) {
        std::vector<Item> made;
        for (int i = 0; i < count; ++i) made.push_back(row("Item " + std::to_string(i)));
        return made;
    }

    std::unique_ptr<ViewInput> input;
    std::vector<std::string> log;
};

}  // namespace hub::testing
