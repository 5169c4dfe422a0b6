/*
 * Paints the two modal dialogs, one with text fields and one with a list of choices, and reads
 * their presses in the same pass. Both need view.dialog to be set. A confirmed action is not run
 * here: it is stored in view.pending and the dialog is reset, so a further dialog opened by that
 * action is not wiped by the reset. Layout is in UI units and is converted to pixels only for
 * direct canvas calls.
 */
#include <algorithm>
#include <cmath>

#include "gui/overlays.h"
#include "gui/widget_units.h"
#include "render/ryx/clip_scope.h"

namespace hub {
namespace {

void paintBackdrop(View& view) { view.fillPanel({0, 0, view.width, view.height}, kBackdrop); }

// The canvas measures in pixels, so dividing by the scale gives the UI units used by the layout.
float measured(View& view, const std::string& text, float size, std::uint32_t style) {
    return view.canvas.measureText(text, drevo::TextStyle{size, style, 0, 1}) / view.scale;
}

// The field dialog's box, sized for its fields, message lines and title.
DialogGeometry fieldDialogGeometry(View& view, const Dialog& dialog) {
    // The height is a base chosen by the number of fields plus the message lines. Two fields and
    // one line give 313 + 30 = 343.
    DialogGeometry box;
    box.extra = dialog.lines.empty() ? 0.0f : 22.0f * static_cast<float>(dialog.lines.size()) + 8;
    const float body = dialog.label1.empty() ? 149.0f : dialog.label2.empty() ? 230.0f : 313.0f;
    box.height = body + box.extra;
    box.width = dialog.lines.empty() ? 498.0f : 552.0f;
    box.width = std::max(box.width, measured(view, dialog.title, 20, 1) + 56);
    // Comes after the widening for the title, so the window's width has the last word.
    box.width = std::min(box.width, view.width - 40);
    box.x = (view.width - box.width) / 2;
    box.y = (view.height - box.height) / 2;
    return box;
}

}  // namespace

void paintDialogField(View& view, const DialogGeometry& geometry, std::int32_t index, const std::string& label,
                      const std::string& value) {
    const float X = geometry.x, W = geometry.width;
    // Fields lie 83 apart, below the title and the message lines; extra must therefore be the same
    // value that sized the box.
    const float top = geometry.y + 68 + geometry.extra + 83 * static_cast<float>(index);
    const float valueSize = view.canvas.theme().value;
    Dialog& dialog = *view.dialog;
    view.text({X + 27, top, W - 54, 21}, label, valueSize, view.muted, 0, 0, 0);
    const ryx::Box input{X + 27, top + 29, W - 54, 39};
    // A press also selects the whole value. It is handled before focused is read, so the new focus
    // shows in this pass.
    if (view.hitRegion(input, "").pressed) {
        dialog.focus = index;
        dialog.selectAll = true;
        view.dirty = true;
    }
    const bool focused = dialog.focus == index;
    view.fillRounded(input, view.paper, 5);
    view.outlineBox(input, focused ? view.accent : view.edge, 5);
    if (focused && dialog.selectAll && !value.empty()) view.fillPanel({X + 34, top + 37, W - 68, 23}, view.highlight);
    const float m = measured(view, value, valueSize, 0);
    {
        // A value longer than the field slides left so that its end stays in view.
        const ryx::ClipScope clip(view.ui->calyvane(), toPixels({X + 38, top + 30, W - 76, 37}, view.scale));
        // With W at 498 and a value 500 wide, the text shifts left by 500 - 444 + 30 = 86, and the
        // line is widened to 505 to hold it.
        const ryx::Box line{X + 39 - std::max(m - (W - 54) + 30, 0.0f), top + 29, std::max(W - 78, m + 5), 39};
        view.canvas.drawText(toPixels(line, view.scale), value, drevo::TextStyle{valueSize, 0, 0, 1}, view.foreground, 0,
                             false);
    }
    // The caret is hidden while the value is selected. Its offset stops at W - 84, which is 414
    // for a width of 498, and so meets the end of a value that has slid left.
    if (focused && (value.empty() || !dialog.selectAll)) {
        view.fillPanel({X + 40 + std::min(W - 84, m), top + 39, 1, 19}, view.accent);
    }
}

void paintFieldDialog(View& view) {
    paintBackdrop(view);
    const DialogGeometry box = fieldDialogGeometry(view, *view.dialog);
    const float X = box.x, Y = box.y, W = box.width, H = box.height;
    const ryx::Box panel{X, Y, W, H};
    view.fillRounded(panel, view.surface, 8);
    view.outlineBox(panel, view.edge, 8);
    view.canvas.drawText(toPixels({X + 27, Y + 18, W - 54, 39}, view.scale), view.dialog->title,
                         drevo::TextStyle{20, 1, 0, 1}, view.foreground, 0, true);
    const std::vector<std::string>& lines = view.dialog->lines;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // The first line is the message proper; later ones are muted.
        view.text({X + 27, Y + 61 + 22 * static_cast<float>(k), W - 54, 22}, lines[k], 14,
                  k == 0 ? view.foreground : view.muted, 0, 0, 0);
    }
    if (!view.dialog->label1.empty()) paintDialogField(view, box, 0, view.dialog->label1, view.dialog->value1);
    if (!view.dialog->label2.empty()) paintDialogField(view, box, 1, view.dialog->label2, view.dialog->value2);
    const float confirmWidth = std::max(measured(view, view.dialog->confirm, 14, 1) + 32, 94.0f);
    const float line = Y + H - 60;
    const bool confirmed = view.button({X + W - 27 - confirmWidth, line, confirmWidth, 34}, Icon::None,
                                       view.dialog->confirm, ButtonStyle::Primary, "");
    // Evaluated separately from the confirm button, so both are painted in every pass.
    const bool cancelled =
        view.button({X + W - 27 - confirmWidth - 104, line, 94, 34}, Icon::None, "Cancel", ButtonStyle::Quiet, "");
    if (confirmed) {
        // Moved out before the reset below destroys the dialog. The stored action owns this copy
        // and trims the values only when it runs.
        Dialog copy = std::move(*view.dialog);
        view.pending = [copy = std::move(copy)] {
            if (copy.onConfirm) copy.onConfirm(trimWhitespace(copy.value1), trimWhitespace(copy.value2));
        };
    }
    if (confirmed || cancelled) {
        view.dialog.reset();
        view.dirty = true;
    }
}

void paintChoiceDialog(View& view) {
    paintBackdrop(view);
    Dialog& dialog = *view.dialog;
    const std::size_t count = dialog.choices.size();
    // Must match the rows and the closing line below: two choices with a line take 30 + 88 + 68 =
    // 186.
    const float H = (dialog.lines.empty() ? 0.0f : 30.0f) + 44 * static_cast<float>(count) + 68;
    const float X = std::floor((view.width - 432) / 2);
    const float Y = std::floor((view.height - H) / 2);
    const ryx::Box panel{X, Y, 432, H};
    view.fillRounded(panel, view.surface, 8);
    view.outlineBox(panel, view.edge, 8);
    view.text({X + 22, Y, 352, 55}, dialog.title, 19, view.foreground, 1, 0, 0);
    if (view.button({X + 388, Y + 12, 32, 32}, Icon::Close, "", ButtonStyle::Quiet, "")) {
        view.dialog.reset();
        view.dirty = true;
        // The reset has ended the dialog that the local reference points to, so nothing below may
        // run.
        return;
    }
    view.fillPanel({X + 12, Y + 53, 408, 1}, view.rule);

    // The one source of row positions for both hit testing and painting. Rows are 42 high at a
    // step of 44.
    const auto rowBox = [&](std::size_t i) { return ryx::Box{X + 8, Y + 59 + 44 * static_cast<float>(i), 416, 42}; };
    // Only a moving pointer selects, so a pointer resting still keeps the keyboard's choice.
    const bool moved = dialog.pointerSeen && view.canvas.interactive &&
                       (dialog.lastPointer[0] != view.pointerX || dialog.lastPointer[1] != view.pointerY);
    if (moved) {
        for (std::size_t i = 0; i < count; ++i) {
            // A row without an action cannot take the focus by pointer.
            if (dialog.choices[i].action && contains(rowBox(i), view.pointerX, view.pointerY)) {
                dialog.focus = static_cast<std::int32_t>(i);
                view.dirty = true;
            }
        }
    }
    // Stored after the comparison, for the next pass. Until pointerSeen is set there is no earlier
    // position, so the first pass never counts as a move.
    dialog.lastPointer[0] = view.pointerX;
    dialog.lastPointer[1] = view.pointerY;
    dialog.pointerSeen = true;

    for (std::size_t i = 0; i < count; ++i) {
        const Dialog::Choice& choice = dialog.choices[i];
        const ryx::Box row = rowBox(i);
        const bool enabled = static_cast<bool>(choice.action);
        const bool selected = dialog.focus == static_cast<std::int32_t>(i);
        // A disabled row registers no hit region at all.
        const bool pressed = enabled && view.hitRegion(row, "").pressed;
        if (selected) view.fillRounded(row, view.highlight, 5);
        const std::uint32_t ink = !enabled ? view.faint : selected ? view.accent : view.foreground;
        view.iconShape(choice.icon, X + 31, row.y + 21, 17, selected ? view.accent : enabled ? view.muted : view.faint,
                       false);
        // The wider inset keeps room for the download icon between label and detail. It also
        // lowers the cap on the detail's width from 190 to 170.
        const float inset = choice.download ? 30.0f : 10.0f;
        const float detailWidth = std::min(std::ceil(measured(view, choice.detail, 14, 0)) + 1, 200 - inset);
        const float detailX = X + 408 - detailWidth;
        view.text({X + 52, row.y, detailX - X - 52 - inset, 42}, choice.label, 14, ink, 1, 0, 0);
        if (choice.download) view.iconShape(Icon::Download, detailX - 14, row.y + 21, 14, view.muted, false);
        view.text({detailX, row.y, detailWidth, 42}, choice.detail, 14, enabled ? view.muted : view.faint, 0, 2, 0);
        if (pressed) {
            // The action is copied first, because choice refers into the dialog that the next
            // statement destroys. The return then keeps the loop from touching it.
            view.pending = choice.action;
            view.dialog.reset();
            view.dirty = true;
            return;
        }
    }
    // Only the first line is shown, under the rows, which is why the height allows for a single
    // one.
    if (!dialog.lines.empty()) {
        view.text({X + 22, Y + 59 + 44 * static_cast<float>(count), 388, 26}, dialog.lines.front(), 13, view.muted, 0, 0,
                  0);
    }
}

}  // namespace hub
