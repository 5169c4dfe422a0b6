/*
 * Loads font files into HarfBuzz fonts, packs a pixel size and style into one integer key, and
 * measures the font such a key selects. loadUiFont supplies the fonts that a UiFontSet holds;
 * selectUiFont later picks one of them and scales it. The measurements come out in the scale set
 * last, so a font has to be selected for its key before its cap height or glyph bounds are read.
 */
#include "render/ui/ui_font.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace korvel {
namespace {

constexpr std::streamoff kMaxFontBytes = 268435456;

struct HbBlobRelease {
    void operator()(hb_blob_t* blob) const noexcept { hb_blob_destroy(blob); }
};
struct HbFaceRelease {
    void operator()(hb_face_t* face) const noexcept { hb_face_destroy(face); }
};

// The new font holds its own reference to the face, so the caller may drop its own, and two fonts
// on one face can carry different weights.
HbFont fontOnFace(hb_face_t* face) {
    HbFont font(hb_font_create(face));
    hb_ot_font_set_funcs(font.get());
    return font;
}

void setWeight(hb_font_t* font, float weight) {
    // The range test is negated so that NaN is refused too.
    if (!(weight >= 1 && weight <= 1000)) throw std::invalid_argument("Invalid font weight");
    const hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), weight};
    hb_font_set_variations(font, &variation, 1);
}

}  // namespace

HbFont loadUiFont(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (in) in.seekg(0, std::ios::end);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 1 || size > kMaxFontBytes) throw std::runtime_error("Invalid UI font file");
    in.seekg(0, std::ios::beg);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (!in.read(bytes.data(), size)) throw std::runtime_error("Could not read UI font");
    // The blob duplicates the bytes because the vector is gone once this function returns.
    const std::unique_ptr<hb_blob_t, HbBlobRelease> blob(
        hb_blob_create(bytes.data(), static_cast<unsigned>(size), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
    const std::unique_ptr<hb_face_t, HbFaceRelease> face(hb_face_create(blob.get(), 0));
    // HarfBuzz gives an empty face, not null, for data it cannot use, so the glyph count is what
    // tells failure.
    if (hb_face_get_glyph_count(face.get()) == 0) throw std::runtime_error("Invalid UI font face");
    return fontOnFace(face.get());
}

UiFontSet::UiFontSet(const UiFonts& fonts) : regular(loadUiFont(fonts.regular)) {
    setWeight(regular.get(), fonts.weight);
    if (!fonts.emphasis.empty()) {
        emphasis =
            fonts.emphasis == fonts.regular ? fontOnFace(hb_font_get_face(regular.get())) : loadUiFont(fonts.emphasis);
        setWeight(emphasis.get(), fonts.emphasisWeight);
    }
    if (!fonts.symbols.empty()) symbols = loadUiFont(fonts.symbols);
}

std::uint32_t uiFontKey(float px, std::uint32_t style) {
    if (!(px >= 1 && px <= 512)) throw std::invalid_argument("UI size outside [1, 512]");
    // 13.5 px with style 1 gives 864 | 0x10000. The largest size, 512 px, gives 32768 and still
    // fits below bit 16.
    return static_cast<std::uint32_t>(std::round(px * 64)) | (style & 0xFF) << 16;
}

bool isValidUiFontKey(std::uint32_t key, bool hasSecondSet) {
    const std::uint32_t size = uiKeySize(key);
    // The upper limit refuses the symbols bit, which shapeRun adds itself when it falls back.
    return key <= 0x3FFFF && (hasSecondSet || (key & kUiKeySecondSet) == 0) && size >= 64 && size <= 32768;
}

hb_font_t* selectUiFont(const UiFontSet& first, const UiFontSet* second, std::uint32_t key) {
    const UiFontSet& set = (key & kUiKeySecondSet) != 0 && second != nullptr ? *second : first;
    hb_font_t* font = set.regular.get();
    if ((key & kUiKeySymbols) != 0 && set.symbols) {
        font = set.symbols.get();
    } else if ((key & kUiKeyEmphasis) != 0 && set.emphasis) {
        font = set.emphasis.get();
    }
    const int size = static_cast<int>(uiKeySize(key));
    // This changes the shared font object, so the returned font keeps this size only until it is
    // selected again with another key.
    hb_font_set_scale(font, size, size);
    return font;
}

float uiCapHeight(hb_font_t* font, std::uint32_t key) {
    hb_position_t cap = 0;
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) && cap > 0) {
        return static_cast<float>(cap) / 64;
    }
    return std::trunc(static_cast<float>(uiKeySize(key)) * 0.7f) / 64;
}

GlyphBounds glyphPixelBounds(hb_font_t* font, hb_codepoint_t glyph) {
    hb_glyph_extents_t extents{};
    if (!hb_font_get_glyph_extents(font, glyph, &extents) || extents.width == 0 || extents.height == 0) return {};
    // Whole pixels of 1/64 pixel values: an arithmetic shift floors, its mirror ceils.
    const auto floorPx = [](hb_position_t value) { return static_cast<int>(value >> 6); };
    const auto ceilPx = [](hb_position_t value) { return static_cast<int>(-(-value >> 6)); };
    // HarfBuzz measures y upward with a negative height: y_bearing 700 and height -710 give a top
    // of -11 and a bottom of 1.
    return {floorPx(extents.x_bearing), floorPx(-extents.y_bearing), ceilPx(extents.x_bearing + extents.width),
            ceilPx(-extents.y_bearing - extents.height)};
}

}  // namespace korvel
