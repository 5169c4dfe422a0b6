/*
 * Fits text into boxes and edits the value of a text field. Text that is too wide loses its end,
 * while a path loses folders before its last part; both find the cut with fitPrefix, which
 * measures candidates in pixels. For editing, editText gathers keys and clipboard into a TextEdit,
 * and applyTextEdit applies it without needing the window.
 */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gui/shell.h"
#include "gui/view.h"
#include "gui/widget_units.h"

namespace hub {
namespace {

// Counts bytes, not characters.
constexpr std::size_t kMaxFieldBytes = 4096;

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80, while 'A' (0x41) gives
// 0x40.
bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The cut stepped back to the start of the character it would split.
std::size_t characterBoundary(std::string_view text, std::size_t cut) {
    while (cut > 0 && cut < text.size() && isContinuation(text[cut])) --cut;
    return cut;
}

bool isBlank(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

}  // namespace

// Binary search for the longest prefix that fits together with the suffix, relying on width
// growing with length. A result of 0 was never measured, so the suffix alone may still be too
// wide.
std::size_t fitPrefix(drevo::Canvas& canvas, std::string_view text, const drevo::TextStyle& style, float maxWidth,
                      std::string_view suffix) {
    std::size_t low = 0, high = text.size();
    // Kept between calls so that measuring the frame's text allocates nothing once warm.
    thread_local std::string candidate;
    while (low < high) {
        // Rounds up so that low = middle moves forward: with low 3 and high 4 it tries 4, where
        // rounding down would try 3 forever.
        const std::size_t middle = (low + high + 1) / 2;
        candidate.assign(text.substr(0, characterBoundary(text, middle)));
        candidate += suffix;
        if (canvas.measureText(candidate, style) <= maxWidth) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // low may lie inside a character, since only the measured copy was stepped back. In "abc" plus
    // a two-byte character, low 4 becomes 3.
    return characterBoundary(text, low);
}

void View::text(ryx::Box box, std::string_view value, float size, std::uint32_t colour, int styleByte, int align,
                float tracking) {
    // Written as negated comparisons so that a NaN size is refused too.
    if (value.empty() || !(box.width > 0) || !(box.height > 0)) return;
    const drevo::TextStyle style{size, static_cast<std::uint32_t>(styleByte), tracking, 1};
    const float maxWidth = box.width * scale;
    if (canvas.measureText(value, style) <= maxWidth) {
        canvas.drawText(toPixels(box, scale), value, style, colour, align, false);
        return;
    }
    // Only shortened text offers its full value as a tooltip, and the clip test keeps parts
    // scrolled out of view from answering the pointer.
    if (canvas.interactive && contains(box, pointerX, pointerY) && contains(clip, pointerX, pointerY)) {
        tooltip.assign(value);
    }
    thread_local std::string shortened;
    shortened.assign(value.substr(0, fitPrefix(canvas, value, style, maxWidth, kEllipsis)));
    shortened += kEllipsis;
    canvas.drawText(toPixels(box, scale), shortened, style, colour, align, false);
}

void View::fitText(ryx::Box box, std::string_view path, float size) {
    const drevo::TextStyle style{size, 0, 0, 1};
    const float maxWidth = box.width * scale;
    const std::size_t last = path.rfind('/');
    // A separator at 0 alone leaves no folders to drop.
    if (last == std::string_view::npos || last == 0 || canvas.measureText(path, style) <= maxWidth) {
        text(box, path, size, muted, 0, 0, 0);
        return;
    }
    thread_local std::string tail, shown;
    tail.assign(kEllipsis);
    tail += path.substr(last);
    const std::size_t fits = fitPrefix(canvas, path.substr(0, last), style, maxWidth, tail);
    // Only whole leading folders are kept.
    const std::size_t keep = path.rfind('/', fits == 0 ? 0 : fits - 1);
    shown.assign(keep == std::string_view::npos ? std::string_view() : path.substr(0, keep + 1));
    shown += tail;
    text(box, shown, size, muted, 0, 0, 0);
    // Has to follow the text call, which may have set the tooltip to the already shortened path.
    if (canvas.interactive && contains(box, pointerX, pointerY) && contains(clip, pointerX, pointerY)) {
        tooltip.assign(path);
    }
}

void View::paragraph(float x0, float x1, std::string_view value) {
    text({x0, 132, x1 - x0, 92}, value, 15, muted, 0, 1, 0);
}

std::string trimWhitespace(std::string text) {
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && isBlank(text[begin])) ++begin;
    return text.substr(begin, end - begin);
}

bool applyTextEdit(std::string& text, bool& selectAll, const TextEdit& edit) {
    bool changed = false;
    if (edit.erase) {
        if (selectAll || edit.clear) {
            changed = !text.empty();
            text.clear();
        } else if (!text.empty()) {
            // Steps back over continuation bytes so that a multi-byte character is removed whole.
            std::size_t cut = text.size() - 1;
            while (cut > 0 && isContinuation(text[cut])) --cut;
            text.resize(cut);
            changed = true;
        }
        selectAll = false;
    }
    const std::string& input = edit.input;
    // Input replaces a selected value, so only the input then counts against the limit. Otherwise
    // 4090 bytes accept 6 more, and 7 are refused whole with the value left as it is.
    const std::size_t kept = selectAll ? 0 : text.size();
    if (!input.empty() && input.find_first_of("\t\r\n") == std::string::npos &&
        kept + input.size() <= kMaxFieldBytes) {
        text.resize(kept);
        text += input;
        selectAll = false;
        changed = true;
    }
    return changed;
}

void View::editText(std::string& value, bool& selectAll) {
    if (window->controlPressed(GLFW_KEY_A)) selectAll = true;
    // Copies before the edit below can change the value.
    if (window->controlPressed(GLFW_KEY_C) && selectAll && !value.empty()) copyToClipboard(*this, value);
    TextEdit edit;
    edit.clear = window->keyPressed(GLFW_KEY_DELETE);
    edit.erase = edit.clear || window->keyPressedOrRepeated(GLFW_KEY_BACKSPACE);
    // The window types no character with Control held, so typing before a chord of the same
    // interval is kept.
    if (!window->controlPressed(GLFW_KEY_V)) {
        edit.input = window->lastInput().text;
    } else if (const char* pasted = glfwGetClipboardString(window->glfwWindow()); pasted != nullptr) {
        // Trimming lets a copied line with a trailing line break through; a break or tab inside
        // the text still makes applyTextEdit refuse it.
        edit.input = trimWhitespace(pasted);
    }
    // applyTextEdit must stay the first operand: after selectAll, the short circuit would skip the
    // edit.
    if (applyTextEdit(value, selectAll, edit) || selectAll) dirty = true;
}

}  // namespace hub
