/*
 * Fills boxes and lays out setting rows and section headers, both closed by a rule one unit high.
 */
#include "gui/view.h"
#include "gui/widget_units.h"

namespace hub {

void View::fillPanel(ryx::Box box, std::uint32_t colour) {
    canvas.painter().fillBox(toPixels(box, scale), colour, canvas.theme().radius * canvas.scale());
}

void View::fillRounded(ryx::Box box, std::uint32_t colour, float radius) {
    canvas.painter().fillBox(toPixels(box, scale), colour, radius * canvas.scale());
}

void View::paintSettingRow(float x0, float x1, float y, Icon icon, std::string_view title, std::string_view detail,
                           float reserve) {
    iconShape(icon, x0 + 14, y + 30, 21, muted, false);
    // 58 is the 40 before the text plus a gap of 18: a row from 0 to 600 with 100 reserved gives
    // 442, so text ends at 482.
    const float textWidth = x1 - x0 - reserve - 58;
    // Without detail the title is centred on the icon's y + 30; with it, the title box ends at y +
    // 31, where the detail begins.
    text({x0 + 40, y + 30 - (detail.empty() ? 12.0f : 23.0f), textWidth, 24}, title, 15, foreground, 1, 0, 0);
    fitText({x0 + 40, y + 31, textWidth, 22}, detail, 13);
    fillPanel({x0, y + 59, x1 - x0, 1}, rule);
}

void View::paintSectionHeader(float x0, float x1, float y, std::string_view title) {
    text({x0, y + 16, x1 - x0, 28}, title, 13, muted, 1, 0, 0);
    fillPanel({x0, y + 55, x1 - x0, 1}, rule);
}

}  // namespace hub
