// korvel::UiContext: the hub's text and frame context. It owns the UI fonts and shaping, the
// glyph and sprite atlas, the UI mesh and the one Calyvane instance it feeds with metrics
// and shaped glyphs; each frame runs from beginFrame to buildMesh.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "render/calyvane/calyvane.h"
#include "render/image/image.h"
#include "render/ui/ui_atlas.h"
#include "render/ui/ui_font.h"
#include "render/ui/ui_mesh.h"

namespace korvel {

// The characters "SPRT" from the most significant byte down.
inline constexpr std::uint32_t UI_SPRITE_TAG = 0x53505254;

// An atlas image drawn at a rectangle relative to the current layer, in pixels.
struct UiSprite {
    std::uint64_t key;
    float x, y, width, height;
    std::uint32_t tint;  // RGBA8
    std::uint32_t unused;
};
static_assert(sizeof(UiSprite) == 32);

struct GlyphPlacement {
    GlyphTile tile;
    float x, y;  // snapped to whole pixels
};

class UiContext {
public:
    struct Impl;

    explicit UiContext(const UiFonts& fonts);
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    CalyvaneInstance* calyvane() const;

    // The Calyvane callbacks; userData is the Impl. They never throw.
    static CalyvaneResult fontMetrics(void* userData, std::uint32_t fontKey, CalyvaneMetrics* out);
    static CalyvaneResult shapeText(void* userData, CalyvaneTextSpan text, std::uint32_t fontKey, std::uint32_t maximum,
                                    CalyvaneShapedGlyph* records, std::uint32_t* count);

    const Image& atlasImage() const;
    std::uint32_t atlasRevision() const;
    std::span<const AtlasRect> atlasDirtyRects(std::uint32_t since) const;
    bool putImage(std::uint64_t key, const Image& image);
    void resetAtlas();

    void beginFrame(int width, int height, float cursorX, float cursorY, bool down);
    void drawSprites(std::span<const UiSprite> sprites);
    // Ends the frame; the mesh stays valid until the next call.
    const UiMesh& buildMesh();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel
