// A WidgetTest that paints the Settings page between fixed edges and presses its controls.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/gui/widget_fixture.h"

namespace hub::testing {

class SettingsPage : public WidgetTest {
protected:
    static constexpr float kLeft = 232, kRight = 1120;

    // The texts one frame of the page draws with the pointer at (x, y).
    std::vector<std::string> paintPage(float x = 0, float y = 0, bool down = false) {
        frame(x, y, down, [&] { view->paintSettings(kLeft, kRight); });
        return texts();
    }
    // A press on the control of the row at y (from the page top), then the queued action.
    void pressControl(float rowY, float dx = 73) {
        const float x = kRight - 146 + dx, y = 76 + rowY + 30;
        paintPage(x, y, false);
        paintPage(x, y, true);
        view->runPending();
    }
    // The texts of the row from y (from the page top), 60 units tall.
    std::vector<std::string> rowTexts(float rowY) {
        paintPage();
        std::vector<std::string> found;
        for (const drevo::DrawnText& text : drawn) {
            const float middle = text.box.y + text.box.height / 2;
            if (middle >= 76 + rowY && middle < 76 + rowY + 60) found.push_back(text.text);
        }
        return found;
    }
    static bool has(const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};

inline constexpr float kHubRow = 0, kStorageRow = 60, kServerRow = 120, kCatalogRow = 180, kCodexRow = 356,
                       kVscodeRow = 416;

}  // namespace hub::testing
