#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "gui/layout.h"
#include "gui/view.h"
#include "gui/widget_units.h"

namespace hub {
namespace {

constexpr double kBusyDelay = 0.25;  // shorter jobs never show the busy strip
constexpr float kStripHeight = 42;
constexpr float kStripLift = 62;  // the strip's top above the window's bottom
constexpr float kBusyStripWidth = 340;
constexpr float kStripRadius = 6;
constexpr std::uint32_t kStripShadow = 0x40000000;

// The page's side margin: wider windows get more, within bounds.
float contentMargin(float width) { return std::clamp(std::round(width * 0.028f), 22.0f, 42.0f); }

void paintStrip(View& view, ryx::Box strip, const std::string& text, bool busy) {
    const std::uint32_t ink = busy || !view.statusError ? view.accent : view.signal;
    view.fillRounded({strip.x, strip.y + 4, strip.width, strip.height}, kStripShadow, kStripRadius);
    view.fillRounded(strip, view.raised, kStripRadius);
    view.outlineBox(strip, view.canvas.theme().line, kStripRadius);
    const float centreX = strip.x + 21, centreY = strip.y + 21;
    if (busy) {
        paintSpinner(view, centreX, centreY, 7, ink, view.canvas.scale() * 2 * view.canvas.theme().stroke);
    } else {
        view.iconShape(view.statusError ? Icon::Close : Icon::Check, centreX, centreY, 15, ink, false);
    }
    view.text({strip.x + 39, strip.y, strip.width - 54, kStripHeight}, text, 14, view.foreground, 0, 0, 0);
}

}  // namespace

void paintSpinner(View& view, float centreX, float centreY, float radius, std::uint32_t colour, float width) {
    const auto start = static_cast<float>(glfwGetTime() * 5);
    view.canvas.painter().arc(centreX * view.scale, centreY * view.scale, radius * view.scale, start, start + 4,
                              colour, width);
    view.dirty = true;
}

void View::draw(int framebufferWidth, int framebufferHeight, float uiScale) {
    scale = uiScale;
    canvas.setScale(uiScale);
    width = static_cast<float>(framebufferWidth) / uiScale;
    height = static_cast<float>(framebufferHeight) / uiScale;
    const float margin = contentMargin(width);
    const float left = margin + kSidebarWidth, right = width - margin;

    hitId = 1;
    hovered = false;
    tooltip.clear();
    pointerX = window->cursorX() / scale;
    pointerY = window->cursorY() / scale;
    const bool overlayOpen = !menu.empty() || dialog.has_value();
    const bool busy = !busyLabel.empty();
    inputBlocked = overlayOpen || busy;

    const double now = glfwGetTime();
    const std::string& stripText = busy ? busyLabel : status;
    if (busy) {
        if (busySince == 0) busySince = now;
    } else {
        busySince = 0;
    }
    std::optional<ryx::Box> strip;
    if (!stripText.empty() && !overlayOpen && (!busy || now - busySince >= kBusyDelay)) {
        const float content =
            busy ? kBusyStripWidth : canvas.measureText(stripText, drevo::TextStyle{14, 0, 0, 1}) / scale + 58;
        const float stripWidth = std::min(content, right - left);
        strip = ryx::Box{(right + left - stripWidth) / 2, height - kStripLift, stripWidth, kStripHeight};
        if (!busy) {
            canvas.interactive = true;
            const drevo::Hit hit = hitRegion(*strip, "");
            // The page under the strip does not react to the pointer.
            inputBlocked = hit.hovered;
            if (hit.pressed) pending = [this] { status.clear(); };
        }
    }
    canvas.interactive = !inputBlocked;
    clip = {0, 0, width, height};

    fillPanel({0, 0, width, height}, paper);
    brand();
    fillPanel({kSidebarWidth, kHeaderHeight - 1, width - kSidebarWidth, 1}, rule);
    if (catalogOpen) {
        if (button({left, 22, 32, 32}, Icon::ArrowLeft, "", ButtonStyle::Quiet, "Back to Installs")) {
            pending = [this] { setPage(1); };
        }
        text({left + 44, 0, right - left - 190, kHeaderHeight}, "Install engine", 24, foreground, 1, 0, 0);
    } else {
        text({left, 0, right - left - 254, kHeaderHeight}, kPageNames[static_cast<std::size_t>(page)], 24, foreground,
             1, 0, 0);
    }
    switch (page) {
        case 0:
            paintProjects(left, right);
            break;
        case 1:
            paintInstalls(left, right);
            break;
        default:
            paintSettings(left, right);
            break;
    }

    clip = {0, 0, width, height};
    // The overlays stay usable under a status message, not under a running job.
    canvas.interactive = !busy;
    if (strip) paintStrip(*this, *strip, stripText, busy);
    overlays();
    paintTooltip();
}

}  // namespace hub
