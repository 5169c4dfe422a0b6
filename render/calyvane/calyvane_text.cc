// Calyvane's text runs: shaped by the creation callback into the scratch area, measured with
// letter spacing between clusters, and placed in their rectangle.
#include <algorithm>
#include <limits>

#include "render/calyvane/calyvane_state.h"

namespace calyvane {
namespace {

// What one shaping call yields. records points into the scratch area and is not owned, so a run is
// used up within the call that shaped it. left is where the measured extent begins relative to the
// pen's start.
struct Run {
    CalyvaneMetrics metrics{};
    CalyvaneShapedGlyph* records = nullptr;
    uint32_t count = 0;
    float width = 0.0f;
    float left = 0.0f;
};

// Glyphs without pixels, such as spaces may be, still move the pen; they are only left out of the
// visible extent and the output.
bool drawsPixels(const CalyvaneShapedGlyph& glyph) { return (glyph.flags & CALYVANE_GLYPH_NO_PIXELS) == 0; }

// Adds the spacing between clusters into the records and finds the run's width and left edge.
void measure(Run& run, const CalyvaneTextDesc& desc) {
    float pen = 0.0f;
    bool found = false;
    float extentLeft = 0.0f;
    float extentRight = 0.0f;
    for (uint32_t i = 0; i < run.count; ++i) {
        CalyvaneShapedGlyph& glyph = run.records[i];
        // Spacing goes on the last glyph of a cluster, so the glyphs of one cluster stay together
        // and the run ends without a gap. With clusters 0, 0, 1 and spacing 2, only the second
        // glyph's advance grows. The change stays in the record, and addText's pen relies on it.
        if (i + 1 < run.count && run.records[i + 1].cluster != glyph.cluster) glyph.advanceX += desc.spacing;
        if (desc.tightBounds != 0 && drawsPixels(glyph) && glyph.bounds.x0 < glyph.bounds.x1) {
            const float from = pen + glyph.offsetX + glyph.bounds.x0;
            const float to = pen + glyph.offsetX + glyph.bounds.x1;
            extentLeft = found ? std::min(extentLeft, from) : from;
            extentRight = found ? std::max(extentRight, to) : to;
            found = true;
        }
        pen += glyph.advanceX;
    }
    // If the advances sum to 20 and the visible glyphs reach from 1 to 19, tight bounds give width
    // 18 and left 1, otherwise 20 and 0. Tight text with nothing visible also falls back to the
    // advances.
    run.width = found ? extentRight - extentLeft : pen;
    run.left = found ? extentLeft : 0.0f;
}

// The steps adding and measuring share: checks, metrics, shaping and measuring.
CalyvaneResult shapeRun(Header* h, const CalyvaneTextDesc& desc, Run& run) {
    const CalyvaneDesc& d = h->desc;
    if (CalyvaneResult result = d.metrics(d.userData, desc.fontKey, &run.metrics); result != CALYVANE_OK) {
        return result;
    }
    const uint64_t reserved = h->glyphCount * sizeof(CalyvaneGlyph);
    const uint64_t perGlyph = sizeof(CalyvaneGlyph) + sizeof(CalyvaneShapedGlyph);
    // Each possible glyph needs room twice, as a shaped record and as an output glyph. If both
    // together took 64 bytes, 1000 free bytes would allow 15 glyphs.
    const uint64_t byRoom = (h->customTop - reserved) / perGlyph;
    // Keeps the frame's total glyph count within 32 bits.
    const uint64_t byCount = std::numeric_limits<uint32_t>::max() - std::min<uint64_t>(h->glyphCount, UINT32_MAX);
    const auto maximum = static_cast<uint32_t>(std::min(byRoom, byCount));
    if (desc.length > 0 && maximum == 0) return CALYVANE_CAPACITY;
    // The records go behind the space for maximum output glyphs, so addText can write its output
    // while it still reads them.
    run.records =
        reinterpret_cast<CalyvaneShapedGlyph*>(scratch(h) + reserved + uint64_t{maximum} * sizeof(CalyvaneGlyph));
    const CalyvaneTextSpan span{desc.utf8, desc.length};
    if (CalyvaneResult result = d.shape(d.userData, span, desc.fontKey, maximum, run.records, &run.count);
        result != CALYVANE_OK) {
        return result;
    }
    // The callback reports its own count, so it is checked before any record is read.
    if (run.count > maximum) return CALYVANE_CAPACITY;
    measure(run, desc);
    return CALYVANE_OK;
}

CalyvaneResult checkText(Header* h, const CalyvaneTextDesc* desc, bool adding) {
    // Measuring needs only an open frame, while adding also needs an open layer.
    if (!h->frameOpen || desc == nullptr || (adding && h->layerDepth == 0)) return CALYVANE_INVALID;
    if (desc->length > 0 && desc->utf8 == nullptr) return CALYVANE_NULL_POINTER;
    if (h->desc.metrics == nullptr || h->desc.shape == nullptr || desc->reserved != 0) return CALYVANE_UNSUPPORTED;
    return CALYVANE_OK;
}

}  // namespace

// Shapes into scratch without moving glyphCount, so the next run reuses the space. The output is
// written only on success, and its height is ascent plus descent even with tight bounds.
CalyvaneResult measureText(CalyvaneInstance* instance, const CalyvaneTextDesc* desc, float* widthAndHeight) {
    if (widthAndHeight == nullptr) return CALYVANE_NULL_POINTER;
    Header* h = header(instance);
    if (CalyvaneResult result = checkText(h, desc, false); result != CALYVANE_OK) return result;
    Run run;
    if (CalyvaneResult result = shapeRun(h, *desc, run); result != CALYVANE_OK) return result;
    widthAndHeight[0] = run.width;
    widthAndHeight[1] = run.metrics.ascent + run.metrics.descent;
    return CALYVANE_OK;
}

// glyphCount and the item list change only after all checks and shaping have succeeded.
CalyvaneResult addText(CalyvaneInstance* instance, const CalyvanePlacement* placement, const CalyvaneTextDesc* desc) {
    Header* h = header(instance);
    if (CalyvaneResult result = checkText(h, desc, true); result != CALYVANE_OK) return result;
    if (h->itemCount >= h->desc.capacity) return CALYVANE_CAPACITY;
    CalyvaneRect rect;
    if (CalyvaneResult result = resolvePlacement(h, placement, &rect); result != CALYVANE_OK) return result;
    Run run;
    if (CalyvaneResult result = shapeRun(h, *desc, run); result != CALYVANE_OK) return result;

    const float ascent = run.metrics.ascent;
    const float descent = run.metrics.descent;
    // Subtracting left puts the visible edge, not the pen, at the aligned place. In a rectangle
    // from 0 to 100, width 18, left 1 and alignX 0.5 give a pen at 40 and pixels from 41 to 59.
    float penX = rect.x0 + (rect.x1 - rect.x0 - run.width) * desc->alignX - run.left;
    // This is the baseline. With a height of 40, ascent 12, descent 4 and alignY 0.5 it lies at
    // 24, leaving 12 above and below the line.
    float penY = rect.y0 + ascent + (rect.y1 - rect.y0 - ascent - descent) * desc->alignY;
    const uint64_t first = h->glyphCount;
    CalyvaneGlyph* out = glyphs(h) + first;
    uint64_t placed = 0;
    for (uint32_t i = 0; i < run.count; ++i) {
        const CalyvaneShapedGlyph& record = run.records[i];
        if (drawsPixels(record)) {
            const float x = penX + record.offsetX;
            const float y = penY + record.offsetY;
            // placed never passes run.count, which is at most the maximum, so these writes end
            // before the records begin.
            out[placed++] =
                CalyvaneGlyph{record.fontKey,
                              record.glyphId,
                              {x + record.bounds.x0, y + record.bounds.y0, x + record.bounds.x1, y + record.bounds.y1}};
        }
        penX += record.advanceX;
        penY += record.advanceY;
    }
    h->glyphCount += placed;
    // An item is appended even when no glyph draws pixels; its glyphCount is then 0.
    CalyvaneItem& item = appendItem(h, CALYVANE_ITEM_TEXT, rect);
    item.text.firstGlyph = first;
    item.text.glyphCount = placed;
    item.text.colour = desc->colour;
    return CALYVANE_OK;
}

}  // namespace calyvane
