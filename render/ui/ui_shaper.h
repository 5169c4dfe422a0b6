// HarfBuzz shaping of UI text runs into Calyvane glyph records, falling back to the symbols
// font on the clusters the main font lacks, and the font metrics Calyvane lays text out by.
#pragma once

#include <hb.h>

#include <cstdint>
#include <memory>

#include "render/calyvane/calyvane.h"
#include "render/ui/ui_font.h"

namespace korvel {

class UiShaper {
public:
    UiShaper();

    // Writes records while their index is below `maximum`; returns the total produced.
    std::uint32_t shapeRun(const UiFontSet& fonts, const char* text, std::uint32_t length, std::uint32_t key,
                           std::uint32_t maximum, CalyvaneShapedGlyph* records);

private:
    struct BufferRelease {
        void operator()(hb_buffer_t* buffer) const noexcept { hb_buffer_destroy(buffer); }
    };
    using Buffer = std::unique_ptr<hb_buffer_t, BufferRelease>;

    // The symbols font's glyphs for bytes [cluster, end) of the text, or 0 when it lacks one.
    unsigned shapeFallback(hb_font_t* symbols, const char* text, std::uint32_t length, std::uint32_t cluster,
                           std::uint32_t end, hb_direction_t direction);

    Buffer main_;
    Buffer fallback_;
};

// Ascent and descent around a cap-height band centred in the line of height px.
CalyvaneMetrics uiMetrics(hb_font_t* font, std::uint32_t key);

}  // namespace korvel
