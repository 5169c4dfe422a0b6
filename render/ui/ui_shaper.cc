/*
 * Turns UTF-8 text into glyph records. shapeRun shapes the whole text with the selected font, then
 * walks the result cluster by cluster and swaps in symbols glyphs where the main font has none.
 * The two shapings use separate buffers because the main result is still being read while a
 * fallback is shaped. Both are reused between runs, so one shaper can work on only one run at a
 * time.
 */
#include "render/ui/ui_shaper.h"

namespace korvel {
namespace {

// Appends one record at `index` when it is below `maximum`.
void writeRecord(hb_font_t* font, std::uint32_t key, const hb_glyph_info_t& info, const hb_glyph_position_t& position,
                 std::uint32_t index, std::uint32_t maximum, CalyvaneShapedGlyph* records) {
    if (index >= maximum) return;
    const GlyphBounds bounds = glyphPixelBounds(font, info.codepoint);
    CalyvaneShapedGlyph& record = records[index];
    record.fontKey = key;
    // Set for glyphs such as a space, which advance the pen but have an empty box.
    record.flags = bounds.x0 >= bounds.x1 || bounds.y0 >= bounds.y1 ? CALYVANE_GLYPH_NO_PIXELS : 0;
    record.glyphId = info.codepoint;
    record.cluster = info.cluster;
    // Positions are in 1/64 pixel, so 544 becomes 8.5. The y values are negated because HarfBuzz
    // counts upward and the records downward.
    record.advanceX = static_cast<float>(position.x_advance) / 64;
    record.advanceY = static_cast<float>(-position.y_advance) / 64;
    record.offsetX = static_cast<float>(position.x_offset) / 64;
    record.offsetY = static_cast<float>(-position.y_offset) / 64;
    record.bounds = {static_cast<float>(bounds.x0), static_cast<float>(bounds.y0), static_cast<float>(bounds.x1),
                     static_cast<float>(bounds.y1)};
}

bool isBackward(hb_direction_t direction) { return direction == HB_DIRECTION_RTL || direction == HB_DIRECTION_BTT; }

}  // namespace

UiShaper::UiShaper() : main_(hb_buffer_create()), fallback_(hb_buffer_create()) {}

unsigned UiShaper::shapeFallback(hb_font_t* symbols, const char* text, std::uint32_t length, std::uint32_t cluster,
                                 std::uint32_t end, hb_direction_t direction) {
    hb_buffer_t* buffer = fallback_.get();
    hb_buffer_reset(buffer);
    // The whole text is passed with a range inside it, so HarfBuzz sees the neighbouring
    // characters and the cluster values remain offsets into the full text.
    hb_buffer_add_utf8(buffer, text, static_cast<int>(length), cluster, static_cast<int>(end - cluster));
    // Set before the guess, which fills in only unset properties, so the replacement runs the same
    // way as the main text.
    hb_buffer_set_direction(buffer, direction);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(symbols, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        // One missing glyph rejects the whole replacement, and shapeRun then keeps the main font's
        // glyphs for the cluster.
        if (infos[i].codepoint == 0) return 0;
    }
    return count;
}

std::uint32_t UiShaper::shapeRun(const UiFontSet& fonts, const char* text, std::uint32_t length, std::uint32_t key,
                                 std::uint32_t maximum, CalyvaneShapedGlyph* records) {
    hb_font_t* font = selectUiFont(fonts, nullptr, key);
    hb_buffer_t* buffer = main_.get();
    hb_buffer_reset(buffer);
    hb_buffer_add_utf8(buffer, text, static_cast<int>(length), 0, static_cast<int>(length));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    std::uint32_t written = 0;
    // With no symbols font there is nothing to fall back to. The count still rises past maximum,
    // where writeRecord stores nothing.
    if (!fonts.symbols) {
        for (unsigned i = 0; i < count; ++i)
            writeRecord(font, key, infos[i], positions[i], written++, maximum, records);
        return written;
    }
    const hb_direction_t direction = hb_buffer_get_direction(buffer);
    hb_font_t* symbols = nullptr;
    for (unsigned first = 0; first < count;) {
        const std::uint32_t cluster = infos[first].cluster;
        unsigned next = first;
        bool missing = false;
        // Glyphs of one cluster are handled together, since replacing only some of them would
        // split a unit of text.
        for (; next < count && infos[next].cluster == cluster; ++next) missing = missing || infos[next].codepoint == 0;
        // Control characters (tab, newline) never fall back.
        const bool fallsBack = missing && cluster < length && static_cast<unsigned char>(text[cluster]) >= 0x20;
        // Backward runs list clusters in descending order, so the end comes from the group before.
        // In 6 bytes with clusters 4, 2, 0, cluster 2 ends at 4 and cluster 4 ends at 6.
        const std::uint32_t end = isBackward(direction) ? (first == 0 ? length : infos[first - 1].cluster)
                                                        : (next == count ? length : infos[next].cluster);
        unsigned replaced = 0;
        // The order test also keeps end - cluster from wrapping in shapeFallback.
        if (fallsBack && cluster < end && end <= length) {
            if (symbols == nullptr) symbols = selectUiFont(fonts, nullptr, key | kUiKeySymbols);
            replaced = shapeFallback(symbols, text, length, cluster, end, direction);
        }
        if (replaced > 0) {
            unsigned fallbackCount = 0;
            // Must be read before the next fallback, which resets this buffer.
            const hb_glyph_info_t* fallbackInfos = hb_buffer_get_glyph_infos(fallback_.get(), &fallbackCount);
            const hb_glyph_position_t* fallbackPositions = hb_buffer_get_glyph_positions(fallback_.get(), nullptr);
            for (unsigned i = 0; i < fallbackCount; ++i) {
                // A glyph id means something only in its own font, so the record's key has to name
                // the symbols font.
                writeRecord(symbols, key | kUiKeySymbols, fallbackInfos[i], fallbackPositions[i], written++, maximum,
                            records);
            }
        } else {
            for (unsigned i = first; i < next; ++i)
                writeRecord(font, key, infos[i], positions[i], written++, maximum, records);
        }
        first = next;
    }
    return written;
}

CalyvaneMetrics uiMetrics(hb_font_t* font, std::uint32_t key) {
    const float px = static_cast<float>(uiKeySize(key)) / 64;
    const float cap = uiCapHeight(font, key);
    // Leaves equal space above and below the capitals: 16 px with a cap height of 11.1875 gives an
    // ascent of 13.59375 and a descent of 2.40625.
    const float ascent = (cap + px) / 2;
    return {ascent, px - ascent, px / 4};
}

}  // namespace korvel
