#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "gui/view.h"
#include "gui/widget_units.h"

namespace hub {
namespace {

constexpr double kTooltipDelay = 0.55;

bool isLineGap(char byte) { return byte == ' ' || byte == '\r' || byte == '\n'; }

// The broken lines; the strings are kept from frame to frame so that a shown tooltip allocates
// nothing once warm.
struct TooltipLines {
    std::vector<std::string> lines;
    std::size_t count = 0;
    float widest = 0;  // UI units

    std::string& next() {
        if (count == lines.size()) lines.emplace_back();
        return lines[count++];
    }
};

// The text broken into at most budget lines of at most maxWidth pixels, the last one ended with
// an ellipsis when text is left over; false when not one character fits a line.
bool breakLines(drevo::Canvas& canvas, std::string_view rest, const drevo::TextStyle& style, float maxWidth,
                std::size_t budget, float scale, TooltipLines& result) {
    result.count = 0;
    result.widest = 0;
    while (true) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view candidate = rest.substr(0, end);
        const bool moreAfterBreak =
            end != std::string_view::npos &&
            std::any_of(rest.begin() + static_cast<std::ptrdiff_t>(end), rest.end(), [](char c) { return !isLineGap(c); });
        const bool tooWide = canvas.measureText(candidate, style) > maxWidth;
        std::size_t used = candidate.size();
        const bool last = result.count + 1 == budget;
        std::string& line = result.next();
        if (last && (moreAfterBreak || tooWide)) {
            line.assign(candidate.substr(0, fitPrefix(canvas, candidate, style, maxWidth, kEllipsis)));
            line += kEllipsis;
            used = rest.size();
        } else {
            if (tooWide) {
                used = fitPrefix(canvas, candidate, style, maxWidth, "");
                if (used == 0) return false;
                // Break after a space or separator when that keeps more than half the line.
                const std::size_t gap = candidate.substr(0, used).find_last_of(" /\\");
                if (gap != std::string_view::npos && gap > used / 2) used = gap + 1;
            }
            line.assign(candidate.substr(0, used));
        }
        result.widest = std::max(result.widest, canvas.measureText(line, style) / scale);
        rest.remove_prefix(used);
        while (!rest.empty() && isLineGap(rest.front())) rest.remove_prefix(1);
        if (rest.empty() || result.count == budget) return true;
    }
}

}  // namespace

void View::paintTooltip() {
    if (tooltip != shownTooltip) {
        shownTooltip = tooltip;
        tooltipSince = glfwGetTime();
    }
    if (shownTooltip.empty() || glfwGetTime() - tooltipSince < kTooltipDelay) return;

    const drevo::TextStyle style{canvas.theme().label, 0, 0, 1};
    const float lineHeight = canvas.theme().label + 6;
    const float maxWidth = std::min(560.0f, width - 48);
    const auto budget = static_cast<std::size_t>(
        std::max(1.0f, std::floor((std::max(height - pointerY, pointerY) - 48) / lineHeight)));
    thread_local TooltipLines broken;
    if (!breakLines(canvas, shownTooltip, style, maxWidth * scale, budget, scale, broken)) return;

    const float boxWidth = broken.widest + 24;
    const float boxHeight = static_cast<float>(broken.count) * lineHeight + 14;
    float top = pointerY + 20;
    if (top + boxHeight > height - 10) top = pointerY - 14 - boxHeight;
    top = std::max(top, 10.0f);
    const float left = std::max(std::min(pointerX + 12, width - boxWidth - 10), 10.0f);
    const ryx::Box box{left, top, boxWidth, boxHeight};
    fillRounded(box, surface, 5);
    outlineBox(box, edge, 5);
    for (std::size_t i = 0; i < broken.count; ++i) {
        const ryx::Box lineBox{left + 12, top + 7 + static_cast<float>(i) * lineHeight, boxWidth - 24, lineHeight};
        canvas.drawText(toPixels(lineBox, scale), broken.lines[i], style, foreground, 0, false);
    }
}

}  // namespace hub
