// The UI fonts: loading a font file into HarfBuzz, the font set with its weights, font keys
// and choosing the font a key names.
#pragma once

#include <hb-ot.h>
#include <hb.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace korvel {

struct HbFontRelease {
    void operator()(hb_font_t* font) const noexcept { hb_font_destroy(font); }
};
using HbFont = std::unique_ptr<hb_font_t, HbFontRelease>;

// Font-key bits above the 26.6 pixel size.
inline constexpr std::uint32_t kUiKeyEmphasis = 0x10000;
inline constexpr std::uint32_t kUiKeySecondSet = 0x20000;
inline constexpr std::uint32_t kUiKeySymbols = 0x40000;

// What the frame loop picks: font paths (emphasis and symbols may be empty) and the weights.
struct UiFonts {
    std::filesystem::path regular;
    std::filesystem::path emphasis;
    std::filesystem::path symbols;
    float weight = 400;
    float emphasisWeight = 600;
};

// A HarfBuzz font over its own copy of the file's bytes.
HbFont loadUiFont(const std::filesystem::path& path);

// Regular always, emphasis and symbols when their paths were given.
struct UiFontSet {
    explicit UiFontSet(const UiFonts& fonts);

    HbFont regular;
    HbFont emphasis;
    HbFont symbols;
};

// The key of a pixel size (rounded to 1/64 pixel) and a style byte; px outside [1, 512] throws.
std::uint32_t uiFontKey(float px, std::uint32_t style);

inline std::uint32_t uiKeySize(std::uint32_t key) { return key & 0xFFFF; }

// Whether the shaping and metrics callbacks accept the key.
bool isValidUiFontKey(std::uint32_t key, bool hasSecondSet);

// The font a valid key names, scaled to its size in 1/64 pixel.
hb_font_t* selectUiFont(const UiFontSet& first, const UiFontSet* second, std::uint32_t key);

// Cap height in pixels of a selected font at the key's size.
float uiCapHeight(hb_font_t* font, std::uint32_t key);

// A glyph's pixel box, y down, rounded outward; all 0 when it has no extent.
struct GlyphBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
GlyphBounds glyphPixelBounds(hb_font_t* font, hb_codepoint_t glyph);

}  // namespace korvel
