#include <GLFW/glfw3.h>

#include <algorithm>

#include "core/text.h"
#include "gui/view.h"

namespace hub {
namespace {

// 76 + 56 + 60: the header, title and footer bands of a page stay in view while paging.
constexpr float kPageBands = 192.0f;
constexpr float kWheelStep = 55.0f;

}  // namespace

void View::handleKeys() {
    if (!menu.empty() && submenu >= 0 &&
        (window->keyPressed(GLFW_KEY_ESCAPE) || window->keyPressed(GLFW_KEY_LEFT))) {
        menuSelection = submenu;
        submenu = -1;
        dirty = true;
        return;
    }
    if (window->keyPressed(GLFW_KEY_ESCAPE)) {
        afterRefresh = nullptr;
        if (!dialog && menu.empty() && catalogOpen) setPage(1);
        dialog.reset();
        menu.clear();
        searchFocused = false;
        status.clear();
        dirty = true;
        return;
    }
    if (overlayKeys()) return;
    pageKeys();
}

void View::pageKeys() {
    if (window->controlPressed(GLFW_KEY_F)) {
        setPage(0);
        searchFocused = true;
        searchSelectAll = true;
    }
    if (window->controlPressed(GLFW_KEY_COMMA)) setPage(2);
    if (window->controlPressed(GLFW_KEY_N)) newProject(std::nullopt);
    if (window->controlPressed(GLFW_KEY_O)) local(false);
    if (window->controlPressed(GLFW_KEY_L)) openLink("", false, CheckoutEngine());
    if (window->keyPressed(GLFW_KEY_F5)) {
        if (catalogOpen) {
            browseReleases(true);
        } else {
            reload();
            if (page == 0) checkAccount();
        }
    }
    const korvel::WindowInput& input = window->lastInput();
    if (!input.drops.empty()) {
        hub->track(korvel::fromUtf8(input.drops.front()), false);
        reload();
    }
    const float before = scroll;
    if (!dialog && searchFocused) {
        const std::string typed = search;
        editText(search, searchSelectAll);
        if (search != typed) scroll = 0;
        if (window->keyPressed(GLFW_KEY_ENTER)) {
            const std::vector<const Project*> shown = visibleProjects();
            if (!shown.empty()) {
                searchFocused = false;
                openProject(*shown.front(), false, false);
            }
        }
    } else if (!dialog) {
        if (window->keyPressed(GLFW_KEY_HOME)) scroll = 0;
        if (window->keyPressed(GLFW_KEY_END)) scroll = maxScroll;
        if (window->keyPressedOrRepeated(GLFW_KEY_PAGE_UP)) scroll -= height - kPageBands;
        if (window->keyPressedOrRepeated(GLFW_KEY_PAGE_DOWN)) scroll += height - kPageBands;
    }
    scroll -= input.scroll * kWheelStep;
    if (scroll != before) {
        scroll = std::clamp(scroll, 0.0f, std::max(maxScroll, 0.0f));
        dirty = true;
    }
}

}  // namespace hub
